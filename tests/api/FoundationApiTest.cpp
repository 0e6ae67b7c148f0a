/*
 * Runs Lua snippets against the script side of the clock, dispatcher, configurations, modules,
 * resources, logger and crypt, and compares the results as text. The fixture sets the frame clock
 * to one second, so event times come out as exact numbers, and a test moves time on by updating
 * the clock itself. Scripts often leave their results in Lua globals, which a later evalString
 * reads back. Events queued by a script wait for a poll of the dispatcher, so the order of run,
 * poll and check matters. The global conversion helpers are tested from a table of expressions,
 * each flattened to one line by the Lua function show.
 */
#include "foundation/Clock.h"
#include "foundation/ConfigManager.h"
#include "foundation/EventDispatcher.h"
#include "foundation/ModuleManager.h"
#include "foundation/ResourceManager.h"
#include "support/CaseNames.h"
#include "support/FrameworkApiFixture.h"
#include "support/ScopedEnv.h"
#include "support/ScratchResources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

using testing::ElementsAre;
using testing::HasSubstr;

// Scripts on a scratch write directory, which is searched too.
class FoundationApiTest : public FrameworkApiFixtureOn<ScratchResources>
{
protected:
    // The base fixture comes first, since run needs its script state. Inside show the order of the
    // tests matters: a rect has both x and width, so it must be recognised before the checks for a
    // point or a size, which would otherwise print only half of it.
    void SetUp() override
    {
        FrameworkApiFixtureOn<ScratchResources>::SetUp();
        g_configs.init();
        // The clock takes microseconds, so every test starts at 1000 ms. An event scheduled with a
        // delay of 50 is therefore due at 1050.
        g_clock.update(1000 * 1000);
        // value tables as text: rects, points, sizes and colours by their fields, lists as addresses
        run(R"(
            function show(v)
                if type(v) ~= 'table' then return tostring(v) end
                if v.width and v.x then return v.x .. ' ' .. v.y .. ' ' .. v.width .. ' ' .. v.height end
                if v.x then return v.x .. ' ' .. v.y end
                if v.width then return v.width .. ' ' .. v.height end
                if v.r then return v.r .. ' ' .. v.g .. ' ' .. v.b .. ' ' .. v.a end
                local parts = {}
                for i, address in ipairs(v) do parts[i] = iptostring(address) end
                return table.concat(parts, ',')
            end
        )");
    }

    // Undoes SetUp in an order that keeps the script state alive until the last step, because the
    // managers cleared here may still refer to it.
    void TearDown() override
    {
        g_configs.terminate();
        // the modules and the events hold references into this script state
        g_modules.clear();
        // Events a test left queued get their turn here, while their Lua functions can still be
        // called.
        g_dispatcher.poll();
        FrameworkApiFixtureOn<ScratchResources>::TearDown();
    }

    // moves the frame clock to that millisecond and polls the dispatcher
    void pollAt(int64 millis)
    {
        // Milliseconds become microseconds: pollAt(1050) sets the clock to 1050000. The clock has
        // to move before the poll, which compares due times with it.
        g_clock.update(millis * 1000);
        g_dispatcher.poll();
    }
};

// One conversion to try: a Lua expression, the text show must make of its value, and whether the
// conversion complains on the way.
struct HelperCase {
    const char* expression;
    const char* shown;
    // True when exactly one "CAST ERROR: " must appear on stderr; false demands that there is
    // none.
    bool castError;
};

// gtest finds this operator when it prints the parameter of a failed case, which then reads as its
// Lua expression.
std::ostream& operator<<(std::ostream& out, const HelperCase& c)
{
    return out << c.expression;
}

class GlobalHelpers : public FoundationApiTest, public testing::WithParamInterface<HelperCase>
{
};

// A conversion that fails still returns a value, so the value alone does not tell a failure from a
// success: a malformed rect gives "0 0 0 0", just as recttostring(nil) does without complaint. The
// messages on stderr are counted for that reason.
TEST_P(GlobalHelpers, ConvertAsTheValueTypesDo)
{
    // gtest allows one stderr capture at a time, so each capture must be ended by
    // GetCapturedStderr before another case starts its own.
    testing::internal::CaptureStderr();
    const std::string shown = evalString(std::string("show(") + GetParam().expression + ")");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, GetParam().shown);
    std::size_t lines = 0;
    // Each search starts one character past the last hit. Starting at the hit itself would find it
    // again and never end.
    for (std::size_t at = errors.find("CAST ERROR: "); at != std::string::npos;
         at = errors.find("CAST ERROR: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, GetParam().castError ? 1u : 0u) << errors;
}

const HelperCase Helpers[] = {
    {"torect('10 20 30 40')", "10 20 30 40", false},
    {"torect('10 20 30 40 ')", "0 0 0 0", true},
    {"torect('10 20 30')", "0 0 0 0", true},
    {"recttostring({x = 1, y = 2, width = 3, height = 4})", "1 2 3 4", false},
    {"recttostring(nil)", "0 0 0 0", false},
    {"topoint('5 -7')", "5 -7", false},
    {"pointtostring({x = -3, y = 4})", "-3 4", false},
    {"tosize('')", "-1 -1", true},
    {"sizetostring({width = 640, height = 480})", "640 480", false},
    {"colortostring({r = 255, g = 0, b = 0, a = 255})", "#ff0000ff", false},
    {"tocolor('#00ff00')", "0 255 0 255", false},
    {"tocolor('#12345678')", "18 52 86 120", false},
    {"tocolor('darkRed')", "128 0 0 255", false},
    {"tocolor('mauve')", "255 255 255 255", true},
    {"stringtoip('1.2.3.4')", "67305985", false},
    {"iptostring(67305985)", "1.2.3.4", false},
    {"stringtoip('10.0.0.200')", "3355443210", false},
    {"iptostring(stringtoip('10.0.0.200'))", "10.0.0.200", false},
    // the signed form a script may hold of an address whose last octet is 128 or more
    {"iptostring(-939524086)", "10.0.0.200", false},
    {"(function(list) for i = 1, 254 do if iptostring(list[i]) ~= '192.168.1.' .. i then return 'out of order' end "
     "end return #list end)(listSubnetAddresses(stringtoip('192.168.1.0'), 24))",
     "254", false},
    {"listSubnetAddresses(stringtoip('192.168.1.0'), 30)", "192.168.1.1,192.168.1.2,192.168.1.3", false},
    {"listSubnetAddresses(stringtoip('192.168.1.0'), 32)", "192.168.1.0", false},
    // every last octet 0 and 255 is left out, not only the network's and the broadcast's
    {"#listSubnetAddresses(stringtoip('10.1.0.0'), 16)", "65024", false},
    {"ucwords('hello big  world')", "Hello Big  World", false},
    {"ucwords('')", "", false},
    {"ucwords('\\224t\\233 x\\tz')", "\xC0t\xE9 X\tz", false},
};

// gtest wants unique case names made of letters, digits and underscores, which raw Lua expressions
// are not, so the names go through a helper.
INSTANTIATE_TEST_SUITE_P(Framework, GlobalHelpers, testing::ValuesIn(Helpers),
                         numberedCaseNamesBy([](const HelperCase& c) { return c.expression; }));

// A /8 would span 2^24 = 16777216 addresses. The refusal is not a script error: the script gets an
// empty list and the reason goes to the log. The limit itself, 16, is still accepted, as the
// helper table shows.
TEST_F(FoundationApiTest, ShortSubnetPrefixesAreRefusedWithTheirReason)
{
    EXPECT_EQ(evalString("#listSubnetAddresses(stringtoip('10.0.0.0'), 8)"), "0");
    EXPECT_THAT(onlyLogLine(), HasSubstr("prefix length 8 is too short, the shortest allowed is 16"));
}

// Three octets are not an address. Here the failure does reach the script, as a Lua error that
// carries the prefix given to failed native calls.
TEST_F(FoundationApiTest, AnAddressTheParserRefusesFailsTheScript)
{
    EXPECT_THAT(errorOf("stringtoip('1.2.3')"), HasSubstr("C++ call failed: "));
}

TEST_F(FoundationApiTest, ConfigurationsLoadOnceAndCreateWritesTheFile)
{
    dir.write("game.qvml", "volume: 7\n");
    // The file is already on disk, yet get returns nil: it only finds configurations that were
    // loaded before and does not load one itself.
    EXPECT_EQ(evalString("tostring(g_configs.get('/game.qvml'))"), "nil");
    // The second load must give back the first object. With two objects for one file, changes made
    // through one would not show in the other.
    run("first = g_configs.load('/game.qvml') second = g_configs.load('/game.qvml')");
    EXPECT_EQ(evalString("tostring(first == second) .. ' ' .. tostring(g_configs.get('/game.qvml') == first) .. ' ' .. "
                         "first:getValue('volume') .. ' ' .. first:getClassName()"),
              "true true 7 Config");

    // Without this check a file left from elsewhere would make the later exists pass for the wrong
    // reason.
    ASSERT_FALSE(dir.exists("fresh.qvml"));
    // No save is called: create alone must put the file into the write directory.
    EXPECT_EQ(evalString("g_configs.create('/fresh.qvml'):getFileName()"), "/fresh.qvml");
    EXPECT_TRUE(dir.exists("fresh.qvml"));
}

TEST_F(FoundationApiTest, EmptyValuesAndListsRemoveTheirKeys)
{
    // Both keys are set to something real first, so their absence afterwards comes from the empty
    // value. The list is joined into first before it is emptied, which proves that it had been
    // stored.
    run("config = g_configs.create('/keys.qvml') "
        "config:setValue('name', 'Tom') config:setValue('name', '') "
        "config:setList('friends', {'Ann', 'Bo'}) first = table.concat(config:getList('friends'), ',') "
        "config:setList('friends', {})");
    // A removed key reads as an empty string, which the brackets make visible, and a removed list
    // reads as an empty table. A key that was never set gives the same empty table, so scripts can
    // take the length without a nil check.
    EXPECT_EQ(evalString("tostring(config:exists('name')) .. '[' .. config:getValue('name') .. '] ' .. first .. ' ' .. "
                         "tostring(config:exists('friends')) .. ' ' .. #config:getList('friends') .. ' ' .. "
                         "#config:getList('never')"),
              "false[] Ann,Bo false 0 0");
}

TEST_F(FoundationApiTest, NodesCrossAsTablesAndANilNodeIsRefused)
{
    // mergeNode adds to the node that is there: width and fullscreen come from setNode, height
    // from the merge, and all three must be readable afterwards.
    run("config = g_configs.create('/nodes.qvml') config:setNode('window', {width = 800, fullscreen = true}) "
        "config:mergeNode('window', {height = 600})");
    EXPECT_EQ(evalString("(function(n) return n.width .. ' ' .. n.height .. ' ' .. tostring(n.fullscreen) end)"
                         "(config:getNode('window'))"),
              "800 600 true");
    EXPECT_THAT(errorOf("config:setNode('window', nil)"),
                HasSubstr("attempt to cast a 'nil' lua value to 'stdext::shared_object_ptr<QVMLNode>'"));
    // Leaving the argument out is the same as passing nil, so it is refused with the same message.
    EXPECT_THAT(errorOf("config:mergeNode('window')"),
                HasSubstr("attempt to cast a 'nil' lua value to 'stdext::shared_object_ptr<QVMLNode>'"));
    // Read after both refusals: the stored node must have survived them with its width of 800. A
    // node that does not exist is nil, not an empty table.
    EXPECT_EQ(evalString("config:getNode('window').width .. ' ' .. tostring(config:getNode('absent'))"), "800 nil");
    // Called with a dot, so nil takes the place of self. That is caught before the member function
    // runs.
    EXPECT_THAT(errorOf("Config.save(nil)"),
                HasSubstr("failed to call a member function because the passed object is nil"));
}

TEST_F(FoundationApiTest, CryptographyGivesDigestsAndRefusesForeignTexts)
{
    // Declared before the variable that points at it, so the variable's object is destroyed first
    // and the directory after it.
    const ScratchDir home;
    const ScopedEnv homeVariable("HOME", home.path().c_str());
    // The second argument of sha1Encode asks for upper case digits; without it they are lower
    // case.
    EXPECT_EQ(evalString("g_crypt.sha1Encode('', true) .. ' ' .. g_crypt.sha1Encode('') .. ' ' .. "
                         "g_crypt.md5Encode('abc')"),
              "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709 da39a3ee5e6b4b0d3255bfef95601890afd80709 "
              "900150983cd24fb0d6963f7d28e17f72");
    // A text that decrypt does not accept gives an empty string, not a script error. The brackets
    // tell that result from a missing one.
    EXPECT_EQ(evalString("'[' .. g_crypt.decrypt('bm90IG1hZGUgaGVyZQ==') .. ']'"), "[]");
    // The standard text form of a UUID has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(evalString("#g_crypt.genUUID()"), "36");
}

TEST_F(FoundationApiTest, TheClockGivesTheTimeOfTheFrame)
{
    // One value in three units: 5250000 microseconds are 5250 milliseconds or 5.25 seconds.
    // Reading millis twice must give the same number, since the time belongs to the frame and not
    // to the call.
    g_clock.update(5'250'000);
    EXPECT_EQ(evalString("g_clock.millis() .. ' ' .. g_clock.millis() .. ' ' .. g_clock.micros() .. ' ' .. "
                         "g_clock.seconds()"),
              "5250 5250 5250000 5.25");
}

TEST_F(FoundationApiTest, ScheduledEventsRunOnceAndCycleEventsUntilCanceled)
{
    // The clock stands at 1000, so once is due at 1000, later at 1050, and the cycle first at 1100
    // and then every 100.
    run("runs = {} "
        "once = g_dispatcher.scheduleEvent(function() table.insert(runs, 'once') end, 0) "
        "later = g_dispatcher.scheduleEvent(function() table.insert(runs, 'later') end, 50) "
        "tick = function() table.insert(runs, 'tick') end "
        "cycle = g_dispatcher.cycleEvent(tick, 100)");
    // A maxCycles of 0 means no limit, 1 a single run. ticks is the absolute due time, 1000 + 50 =
    // 1050, while remainingTicks counts from the current frame.
    EXPECT_EQ(evalString("once:maxCycles() .. ' ' .. cycle:maxCycles() .. ' ' .. later:ticks() .. ' ' .. "
                         "later:remainingTicks() .. ' ' .. cycle:delay()"),
              "1 0 1050 50 100");
    // Polls on both sides of a due time: once runs at 1000, nothing at 1049, later at 1050, and
    // tick at 1100 and 1200.
    pollAt(1000);
    pollAt(1049);
    pollAt(1050);
    pollAt(1100);
    pollAt(1200);
    // After two runs the next one is due at 1200 + 100 = 1300.
    EXPECT_EQ(evalString("cycle:cyclesExecuted() .. ' ' .. cycle:ticks()"), "2 1300");
    run("cycle:cancel()");
    // Polled exactly when the third tick would be due, so a cancel without effect would add
    // another tick to runs.
    pollAt(1300);
    EXPECT_EQ(evalString("table.concat(runs, ' ') .. ' ' .. tostring(once:isExecuted()) .. ' ' .. "
                         "tostring(cycle:isCanceled())"),
              "once later tick tick true true");
}

TEST_F(FoundationApiTest, ACanceledEventNeverRuns)
{
    run("ran = false f = function() ran = true end event = g_dispatcher.addEvent(f) event:cancel()");
    // The event is still in the queue when it is canceled. The poll has to pass it over and must
    // not mark it as executed.
    g_dispatcher.poll();
    EXPECT_EQ(evalString("tostring(ran) .. ' ' .. tostring(event:isCanceled()) .. ' ' .. tostring(event:isExecuted()) "
                         ".. ' ' .. event:getClassName()"),
              "false true false Event");
}

TEST_F(FoundationApiTest, EventsQueueAtTheBackUnlessAskedForTheFront)
{
    // The second argument of addEvent asks for the front of the queue. Left out or false, the
    // event goes to the back, so a and b keep their order and c overtakes both.
    run("order = {} a = function() table.insert(order, 'a') end b = function() table.insert(order, 'b') end "
        "c = function() table.insert(order, 'c') end "
        "g_dispatcher.addEvent(a) g_dispatcher.addEvent(b, false) g_dispatcher.addEvent(c, true)");
    g_dispatcher.poll();
    EXPECT_EQ(evalString("table.concat(order, ' ')"), "c a b");
}

// Execute is the event's own: a scheduled event counts the cycle, a plain one does not run twice.
TEST_F(FoundationApiTest, ExecuteRunsTheEventsOwnVersion)
{
    // Both events are run by hand before any poll, which brings count to 2 and the cycles of the
    // scheduled one to 1.
    run("count = 0 f = function() count = count + 1 end "
        "plain = g_dispatcher.addEvent(f) plain:execute() "
        "scheduled = g_dispatcher.scheduleEvent(f, 10) scheduled:execute() cycles = scheduled:cyclesExecuted()");
    // At 1000 + 10 the scheduled event is due and the plain one is still queued. Either would
    // raise count to 3 if its run by hand had not been counted.
    pollAt(1010);
    EXPECT_EQ(evalString("count .. ' ' .. tostring(plain:isExecuted()) .. ' ' .. cycles"), "2 true 1");
}

TEST_F(FoundationApiTest, CallbacksAreHeldWeaklyAndTheirFailuresLogged)
{
    // The first function is held by nothing but the event, while the second also has a global name
    // and so outlives the collection.
    run("g_dispatcher.addEvent(function() forgotten = true end) "
        "failing = function() error('out of coffee') end g_dispatcher.addEvent(failing)");
    // Must happen between queueing and polling: until it is collected, the first function could
    // still be called.
    run("collectgarbage() collectgarbage()");
    g_dispatcher.poll();
    EXPECT_EQ(evalString("tostring(forgotten)"), "nil");
    const std::vector<std::string> lines = logLines();
    // An assert, because the lines are indexed below. Two entries also show that the first failure
    // did not stop the poll from reaching the second event.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("lua function callback failed: "));
    EXPECT_THAT(lines[0], HasSubstr("attempt to call an expired lua function"));
    EXPECT_THAT(lines[1], HasSubstr("lua function callback failed: "));
    EXPECT_THAT(lines[1], HasSubstr("out of coffee"));
}

TEST_F(FoundationApiTest, TheLogCallbackGetsLevelLineAndTime)
{
    // The callback gets the text with its level prefix already in front, and the numbers 2 and 3
    // stand for warning and error. The debug line must not appear in seen.
    run("seen = {} onLog = function(level, text, time) table.insert(seen, level .. ':' .. text .. ':' .. type(time)) "
        "end "
        "g_logger.setOnLog(onLog) g_logger.debug('hidden') g_logger.warning('low on mana') g_logger.log(3, 'lost')");
    g_dispatcher.poll();
    EXPECT_EQ(evalString("table.concat(seen, ' ')"), "2:WARNING: low on mana:number 3:ERROR: lost:number");
}

TEST_F(FoundationApiTest, EveryModuleHasASandbox)
{
    ASSERT_TRUE(g_resources.addSearchPath(QRV_TEST_DATA_DIR "/modules"));
    // Collects the names of modules without a sandbox table instead of a mere flag, so a failure
    // tells which modules are at fault.
    run("g_modules.discoverModules() sandboxes = {} "
        "for _, m in ipairs(g_modules.getModules()) do "
        "  if type(m:getSandbox()) ~= 'table' then table.insert(sandboxes, m:getName()) end end");
    // With no modules discovered, the list of names below would be empty as well and the next
    // check would prove nothing.
    EXPECT_EQ(evalString("tostring(#g_modules.getModules() > 2)"), "true");
    EXPECT_EQ(evalString("table.concat(sandboxes, ' ')"), "");
    EXPECT_EQ(evalString("tostring(g_modules.getModule('sandy'):isSandboxed()) .. ' ' .. "
                         "tostring(g_modules.getModule('plain'):isSandboxed()) .. ' ' .. "
                         "tostring(g_modules.getModule('plain'):isReloadble()) .. ' ' .. "
                         "tostring(g_modules.getModule('nothing'))"),
              "true false true nil");
    // The module plain is not sandboxed, so what it writes lands in the real globals, where this
    // expression can read plainGlobal. The operands are evaluated from left to right, so load runs
    // before the read.
    EXPECT_EQ(evalString("tostring(g_modules.getModule('plain'):load()) .. ' ' .. plainGlobal"),
              "true written by plain");
}

TEST_F(FoundationApiTest, ResourcesResolveAgainstTheCallingScript)
{
    // Written without a leading slash, relative to the scratch directory; scripts see the same
    // file as /test/notes.txt.
    dir.write("test/notes.txt", "remember");
    // from a script in /test
    run("seen = g_resources.resolvePath('notes.txt') .. ' ' .. g_resources.readFileContents('notes.txt') .. ' ' .. "
        "tostring(g_resources.fileExists('notes.txt')) .. ' ' .. tostring(g_resources.directoryExists('/test')) .. ' ' "
        ".. "
        "g_resources.guessFilePath('init', 'lua') .. ' ' .. tostring(g_resources.isFileType('a.qvml', 'qvml'))");
    // Only reads the global. The relative names had to be resolved inside the chunk above, because
    // they depend on the script that makes the call.
    EXPECT_EQ(evalString("seen"), "/test/notes.txt remember true true init.lua true");
    EXPECT_EQ(evalString("g_resources.getWriteDir()"), dir.path());
    EXPECT_THAT(errorOf("g_resources.readFileContents('/missing.txt')"),
                HasSubstr("C++ call failed: unable to open file '/missing.txt'"));
}

TEST_F(FoundationApiTest, ListingADirectoryChangesNothingThatResolves)
{
    // The same name exists in both directories with different text, so the text read back tells
    // which of them won.
    dir.write("init.lua", "-- the work directory's");
    const ScratchDir other;
    other.write("init.lua", "-- another one");
    other.write("extra.txt", "only there");
    // The directory is given by its native path, not by a path in the search tree. The result is
    // sorted because the order of a listing is not relied on.
    run("listed = g_resources.getDirectoryFiles('" + other.path() + "', true, false) table.sort(listed)");
    EXPECT_EQ(evalString("table.concat(listed, ' ') .. ' | ' .. g_resources.readFileContents('/init.lua') .. ' | ' .. "
                         "g_resources.readFileContents('/extra.txt')"),
              "extra.txt init.lua | -- the work directory's | only there");
}

} // namespace
