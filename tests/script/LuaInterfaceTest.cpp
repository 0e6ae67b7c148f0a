/*
 * Exercises the script engine through the global g_lua, mostly by moving values across its stack
 * and checking both the result and the number of values left behind. The fixture's run executes
 * statements, while eval leaves the values of an expression list on the stack and returns how many
 * there are, so the last one is popped first. Native callbacks registered as globals take their
 * arguments from that stack and return the number of results they pushed. Later tests cover errors
 * crossing native frames, tracebacks, path lookup from a running script and nested or failing
 * collections.
 */
#include "support/ScriptFixture.h"

#include "foundation/ResourceManager.h"
#include "support/ThrownBy.h"

#include <thread>

using LuaInterfaceTest = ScriptFixture;

TEST_F(LuaInterfaceTest, PopOfNothingOrANegativeCountLeavesTheStack)
{
    for (int n : {0, -3}) {
        g_lua.pushInteger(1);
        g_lua.pushInteger(2);
        g_lua.pop(n);
        EXPECT_EQ(g_lua.stackSize(), 2) << n;
        // Empties the stack for the next round, which counts from zero again: left in place, the
        // first two values would make the -3 round see 4.
        g_lua.pop(2);
    }
}

TEST_F(LuaInterfaceTest, RefOfNilIsMinusOneAndItsEntryIsNil)
{
    g_lua.pushNil();
    // Taking a reference removes the value from the stack. Nil gets the fixed id -1, and getRef
    // turns that id back into nil, so a caller needs no special case for it.
    EXPECT_EQ(g_lua.ref(), -1);
    EXPECT_EQ(g_lua.stackSize(), 0);
    g_lua.getRef(-1);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
}

TEST_F(LuaInterfaceTest, WeakRefIdsSkipTheLargestIntAndStartOverAtZero)
{
    // The step after 2147483646 would be 2147483647, the largest int. The sequence goes to 0
    // instead, so an increment can neither reach that value nor overflow into negative ids.
    EXPECT_EQ(LuaInterface::nextWeakRefId(2147483645), 2147483646);
    EXPECT_EQ(LuaInterface::nextWeakRefId(2147483646), 0);
    EXPECT_EQ(LuaInterface::nextWeakRefId(0), 1);
}

TEST_F(LuaInterfaceTest, AFunctionHeldOnlyWeaklyIsGoneAfterACollection)
{
    eval("function() end");
    const int id = g_lua.weakRef();
    g_lua.getWeakRef(id);
    EXPECT_TRUE(g_lua.isFunction());
    // The copy pushed by getWeakRef is a strong reference. Left on the stack, it would keep the
    // function alive through the collection below.
    g_lua.pop();

    g_lua.collectGarbage();
    g_lua.getWeakRef(id);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
}

TEST_F(LuaInterfaceTest, ANativeFunctionSeesTheDirectoryOfTheScriptThatCalledIt)
{
    std::string seen = "unset";
    g_lua.registerGlobalFunction("whereAmI", [&seen](LuaInterface* lua) {
        // Called from inside the callback, level 0 finds the script that made the call. The chunk
        // name "@/modules/game/game.lua" loses its "@" and its file name, which gives
        // "/modules/game".
        seen = lua->getCurrentSourcePath(0);
        return 0;
    });
    g_lua.runBuffer("whereAmI()", "@/modules/game/game.lua");
    EXPECT_EQ(seen, "/modules/game");
    // Once the script has returned no chunk is running, so the path is empty instead of the last
    // one seen.
    EXPECT_EQ(g_lua.getCurrentSourcePath(0), "");
}

TEST_F(LuaInterfaceTest, SourcePathOfAChunkWithoutSlashIsItsName)
{
    struct Case {
        const char* chunkName;
        const char* path;
    } cases[] = {{"@init.lua", "init.lua"}, {"@/a/b/c.lua", "/a/b"}, {"=stdin", ""}, {"return", ""}};
    // Only names that start with "@" stand for files, so "=stdin" and the plain source text
    // "return" give an empty path. The lookup also consumes the loaded function, hence the stack
    // size of 0.
    for (const Case& c : cases) {
        g_lua.loadBuffer("return 1", c.chunkName);
        EXPECT_EQ(g_lua.functionSourcePath(), c.path) << c.chunkName;
        EXPECT_EQ(g_lua.stackSize(), 0);
    }
}

TEST_F(LuaInterfaceTest, ClearTableEmptiesItAndKeepsItsMetatable)
{
    // Array items, text keys and a boolean key are mixed so that clearing has to reach each kind
    // of entry.
    eval("setmetatable({1, 2, a = 3, b = 4, [true] = 5}, {marker = 1})");
    g_lua.clearTable(-1);
    // A nil key starts a traversal. On an empty table next removes that key and pushes nothing,
    // which puts the table back at -1 for the metatable check.
    g_lua.pushNil();
    EXPECT_FALSE(g_lua.next(-2));
    ASSERT_TRUE(g_lua.getMetatable(-1));
    g_lua.getField("marker");
    EXPECT_EQ(g_lua.popInteger(), 1);
    g_lua.pop(2);
}

TEST_F(LuaInterfaceTest, ClearTableOfAnEmptyTableLeavesTheStack)
{
    g_lua.newTable();
    // With no first key to visit, the traversal must not leave its starting nil behind; the one
    // value counted below is the table itself.
    g_lua.clearTable(-1);
    EXPECT_EQ(g_lua.stackSize(), 1);
    g_lua.pop();
}

TEST_F(LuaInterfaceTest, GlobalFieldOfAMissingGlobalPushesOneNil)
{
    // Indexing the missing g_game would normally be a script error. The lookup gives a single nil
    // instead, and in the second half it also removes the intermediate table, so both outcomes
    // leave one value.
    g_lua.getGlobalField("g_game", "onTalk");
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();

    run("g_game = {onTalk = 7}");
    g_lua.getGlobalField("g_game", "onTalk");
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_EQ(g_lua.popInteger(), 7);
}

TEST_F(LuaInterfaceTest, Bit32IsAvailable)
{
    // Results come off in reverse: 5 xor 1 is 4, 1 shifted left by 4 is 16, and 12 and 10 share
    // only bit 8. Lua 5.1 has no bit32 of its own, so the engine has to supply it.
    eval("bit32.band(12, 10), bit32.lshift(1, 4), bit32.bxor(5, 1)");
    EXPECT_EQ(g_lua.popInteger(), 4);
    EXPECT_EQ(g_lua.popInteger(), 16);
    EXPECT_EQ(g_lua.popInteger(), 8);
}

TEST_F(LuaInterfaceTest, AScriptErrorUnwindingANativeFrameRunsItsDestructors)
{
    // Its destructor is the witness that the native frame was unwound: a long jump over the
    // callback would leave the flag false.
    struct Guard {
        bool& destroyed;
        ~Guard() { destroyed = true; }
    };
    bool destroyed = false;
    g_lua.registerGlobalFunction("callsBack", [&destroyed](LuaInterface* lua) {
        Guard guard{destroyed};
        lua->getGlobal("fails");
        // The error raised by the script function leaves the callback through this call, so the
        // return below is not reached and guard is destroyed by the exception passing by.
        lua->call(0, 0);
        return 0;
    });
    run("function fails() error('deep failure') end");
    try {
        run("callsBack()");
        FAIL() << "the script error was lost";
    } catch (const LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("deep failure"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(destroyed);
}

TEST_F(LuaInterfaceTest, AnUnprotectedErrorThrowsInsteadOfEndingTheProcess)
{
    g_lua.pushNil();
    try {
        // Calls nil with no protected call around it. Afterwards the stack must be empty and the
        // state still usable, which the small sum at the end confirms.
        g_lua.call(0, 0);
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        EXPECT_EQ(std::string(e.what()), "LUA ERROR:\nattempt to call a nil value");
    }
    EXPECT_EQ(g_lua.stackSize(), 0);
    EXPECT_EQ(eval("1 + 2"), 1);
    EXPECT_EQ(g_lua.popInteger(), 3);
}

TEST_F(LuaInterfaceTest, ThrowErrorRaisesAScriptErrorOnlyInsideACallback)
{
    // Outside a callback there is no script to receive the error, so a plain stdext::exception is
    // expected. The inner catch picks out LuaException first and reports it as a failure.
    EXPECT_THROW(
        {
            try {
                g_lua.throwError("outside");
            } catch (const LuaException&) {
                FAIL() << "a script error outside a callback";
            }
        },
        stdext::exception);

    // The return type is spelled out because the body has no return statement, and the lambda
    // would otherwise be deduced as returning void instead of a result count.
    g_lua.registerGlobalFunction("raise", [](LuaInterface* lua) -> int { lua->throwError("inside"); });
    eval("pcall(raise)");
    // pcall yields false and then the message, so the message is on top and must be popped before
    // the flag.
    EXPECT_EQ(g_lua.popString(), "inside");
    EXPECT_FALSE(g_lua.popBoolean());
}

TEST_F(LuaInterfaceTest, ReadingANumberAsTextKeepsItANumber)
{
    g_lua.pushNumber(1.5);
    // Lua's own text conversion changes a number on the stack into a string in place. Checking the
    // type afterwards proves that the value itself was left alone, which matters to code that
    // reads keys during a traversal.
    EXPECT_EQ(g_lua.toString(), "1.5");
    EXPECT_EQ(g_lua.typeName(), "number");
    g_lua.pushBoolean(true);
    EXPECT_EQ(g_lua.toString(), "");
    g_lua.pop(2);
}

TEST_F(LuaInterfaceTest, PushStringKeepsZeroBytes)
{
    // The length 3 is given explicitly because a string built from the bare literal would end at
    // the zero byte and hold only "a".
    g_lua.pushString(std::string("a\0b", 3));
    EXPECT_EQ(g_lua.popString(), std::string("a\0b", 3));
}

TEST_F(LuaInterfaceTest, TracebackCarriesTheMessageAndTheCallStack)
{
    const std::string trace = g_lua.traceback("where", 0);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this prefix.
    EXPECT_EQ(trace.rfind("where\nstack traceback:", 0), 0u) << trace;
}

TEST_F(LuaInterfaceTest, MisuseLoggedFromANativeCallCarriesTheScriptTraceback)
{
    g_lua.registerGlobalFunction("misuse", [](LuaInterface*) {
        g_logger.logWithTraceback(Fw::LogWarning, "bad call", "void Game::misuse(int)");
        return 0;
    });
    g_lua.runBuffer("misuse()", "@/modules/game/game.lua");
    g_logger.logWithTraceback(Fw::LogWarning, "outside", "void Game::poll()");
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("WARNING: bad call\nstack traceback:", 0), 0u) << lines[0];
    // The script's stack comes first and the native function after it, with the signature "void
    // Game::misuse(int)" cut down to "Game::misuse".
    EXPECT_NE(lines[0].find("/modules/game/game.lua:1: in main chunk\nat:\n\t[C++]: Game::misuse"), std::string::npos)
        << lines[0];
    // No script is running for the second message, so it has only the native part and no stack
    // traceback.
    EXPECT_EQ(lines[1], "WARNING: outside\nat:\n\t[C++]: Game::poll");
}

TEST_F(LuaInterfaceTest, RelativeResourcePathsResolveAgainstTheCallingScript)
{
    std::string resolved;
    g_lua.registerGlobalFunction("resolve", [&resolved](LuaInterface* lua) {
        resolved = g_resources.resolvePath(lua->popString());
        return 0;
    });
    g_lua.runBuffer("resolve('icon.png')", "@/modules/game/game.lua");
    EXPECT_EQ(resolved, "/modules/game/icon.png");
}

// The script state belongs to the main thread: a worker resolving a path while a script runs
// there must not walk that script's stack.
TEST_F(LuaInterfaceTest, AnotherThreadResolvesRelativePathsFromTheRoot)
{
    std::string onMain;
    std::string onWorker;
    g_lua.registerGlobalFunction("resolveOnBoth", [&](LuaInterface* lua) {
        // The name is taken off the script stack on the main thread before the worker starts, so
        // the worker handles only a plain string.
        const std::string name = lua->popString();
        onMain = g_resources.resolvePath(name);
        std::thread worker([&] { onWorker = g_resources.resolvePath(name); });
        // The worker writes to onWorker by reference. Joining here ensures that the write is
        // finished before the value is compared, and that name outlives the thread.
        worker.join();
        return 0;
    });
    g_lua.runBuffer("resolveOnBoth('sounds/bell.ogg')", "@/modules/game/game.lua");
    EXPECT_EQ(onMain, "/modules/game/sounds/bell.ogg");
    EXPECT_EQ(onWorker, "/sounds/bell.ogg");
}

TEST_F(LuaInterfaceTest, ACollectionStartedDuringACollectionReturnsAtOnce)
{
    // Called by the finalizer of 'a' while a collection is already running. Had this inner call
    // collected 'b', the log would read "a(b())"; the expected "a()b()" shows that it returned at
    // once and that the outer collection then picked up 'b' itself.
    g_lua.registerGlobalFunction("collect", [](LuaInterface* lua) {
        lua->collectGarbage();
        return 0;
    });
    run("events = ''\n"
        "local function finalized(name, action)\n"
        "    local p = newproxy(true)\n"
        "    getmetatable(p).__gc = function() events = events .. name .. '(' action() events = events .. ')' end\n"
        "end\n"
        "finalized('a', function() finalized('b', function() end) collect() end)");
    g_lua.collectGarbage();
    EXPECT_EQ(evalString("events"), "a()b()");
}

// A finalizer's error is raised out of the collector itself; the state must come through whole,
// also when the collection runs inside a native function that a script called.
TEST_F(LuaInterfaceTest, AFailingFinalizerMakesTheCollectionThrow)
{
    const char* garbage = "local p = newproxy(true) getmetatable(p).__gc = function() error('finalizer failed') end";
    // The proxy is local to the chunk, so it is garbage once run returns, and its finalizer waits
    // for the next collection.
    run(garbage);
    const std::string what = thrownBy([] { g_lua.collectGarbage(); });
    EXPECT_EQ(what.rfind("LUA ERROR:\n", 0), 0u) << what;
    EXPECT_NE(what.find("finalizer failed\nstack traceback:"), std::string::npos) << what;
    EXPECT_EQ(g_lua.stackSize(), 0);

    g_lua.registerGlobalFunction("collect", [](LuaInterface* lua) {
        lua->collectGarbage();
        return 0;
    });
    // The first proxy has been finalized already, so a new one is needed for the collection
    // started from within a script.
    run(garbage);
    run("local ok, message = pcall(collect) result = tostring(ok) .. ' ' .. message:match('finalizer failed')");
    EXPECT_EQ(evalString("result"), "false finalizer failed");
    // Lua switches debug hooks off while a finalizer runs. If the error had escaped without
    // turning them back on, this hook would not fire and count would stay 0.
    run("count = 0 debug.sethook(function() count = count + 1 end, '', 1) local x = 1 debug.sethook()");
    // This checks the number of values eval returned; the next line pops the hook count itself.
    EXPECT_GT(eval("count"), 0);
    EXPECT_GT(g_lua.popInteger(), 0);
    g_lua.collectGarbage();
}
