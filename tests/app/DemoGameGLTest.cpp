#include "support/GameServerProcess.h"
#include "support/ProgramWindow.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// the grass of the sample's things, #3c8c28: green well above red and blue
bool isGrass(const Pixel& p)
{
    return p.g > 100 && p.g > p.r + 40 && p.g > p.b + 40;
}

// the outfits of the sample: the player's #2850c8, the monster's #c83228, their masks darker
bool isPlayerOutfit(const Pixel& p)
{
    return p.b > p.r + 40 && p.b > p.g;
}

bool isMonsterOutfit(const Pixel& p)
{
    return p.r > p.g + 60 && p.r > p.b + 60;
}

// Reports what the sample's game shows, from a module of its own in the copy of the work
// directory: events as they come, and where the player, the map, the minimap and the windows are.
const char* ProbeModule = R"(Module
  name: probe
  description: What the test reads of the game
  author: test
  website: none
  version: 1.0
  autoload: true
  autoload-priority: 1000
  dependencies: [ corelib ]
  scripts: [ probe ]
)";

const char* ProbeScript = R"(
local function say(text) g_logger.info('probe: ' .. text) end
local function pos(p) return p.x .. ' ' .. p.y .. ' ' .. p.z end
local function widget(id) return g_ui.getRootWidget():recursiveGetChildById(id) end
local function things(p)
  local tile = g_map.getTile(p)
  if not tile then return 'none' end
  local names = {}
  for _, thing in ipairs(tile:getThings()) do
    if thing:isLocalPlayer() then
      names[#names + 1] = 'player'
    elseif thing:isCreature() then
      names[#names + 1] = thing:getName()
    else
      names[#names + 1] = tostring(thing:getId())
    end
  end
  return table.concat(names, ',')
end
local function report()
  local p = g_game.getLocalPlayer():getPosition()
  say('online ' .. tostring(g_game.isOnline()))
  say('player at ' .. pos(p))
  say('centre ' .. things(p))
  local minimap = widget('minimap')
  local point = minimap:getTilePoint(p)
  say('minimap player at ' .. point.x .. ' ' .. point.y .. ' scale ' .. minimap:getScale())
  say('camera ' .. pos(widget('gameMap'):getCameraPosition()))
end
connect(g_game, {
  onMapKnown = function() say('onMapKnown') report() end,
  onTalk = function(name, level, mode, text, channel, p)
    say('onTalk ' .. name .. ' ' .. level .. ' ' .. mode .. ' ' .. text .. ' ' .. channel .. ' ' .. pos(p))
    say('chat ' .. widget('consoleLines'):getLastChild():getText())
  end,
  onGameEnd = function() say('onGameEnd') end,
  onConnectionError = function(message) say('onConnectionError ' .. message) end
})
connect(LocalPlayer, {onPositionChange = function(player, p, old) if old then say('moved') report() end end})
-- told once the message that brought it is read whole
connect(Monster, {onAppear = function(monster)
  g_dispatcher.addEvent(function()
    say('monster ' .. monster:getName() .. ' at ' .. pos(monster:getPosition()) .. ': ' .. things(monster:getPosition()))
  end)
end})
connect(Container, {onOpen = function(container)
  local items = {}
  for _, item in ipairs(container:getItems()) do items[#items + 1] = item:getId() .. 'x' .. item:getCount() end
  local shown = {}
  for _, slot in ipairs(widget('containerItems'):getChildren()) do
    if slot:getItem() then shown[#shown + 1] = slot:getItemId() .. 'x' .. slot:getItemCount() end
  end
  say('container ' .. container:getName() .. ' ' .. container:getCapacity() .. ' holds ' .. table.concat(items, ' ') ..
      ', window shows ' .. table.concat(shown, ' ') .. ' of ' .. widget('containerItems'):getChildCount())
end})
)";

// the demo's test mode: a monster added after the login, beside the player at (1000, 1000, 7)
const char* MonsterScript = R"({"after_login": [
  {"pause": 0.5},
  {"message": "tile_add_thing", "position": [997, 1000, 7], "stack_position": 1,
   "thing": {"creature": {"id": 1073741900, "name": "Rat", "outfit": {"look_type": 3}}}}]})";

// The demo server and the program on a copy of the sample work directory, started as the run
// command starts them, under the tests' X server; the program's output is read line by line,
// every wait bounded, and its window captured with xwd and driven with xdotool.
class DemoGame : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::copy(QRV_SAMPLE_DIR, dir / "data", std::filesystem::copy_options::recursive);
        dir.write("data/probe/probe.qvmod", ProbeModule);
        dir.write("data/probe/probe.lua", ProbeScript);
        dir.write("script.json", MonsterScript);
    }

    void TearDown() override { EXPECT_TRUE(program.stop()) << program.output; }

    void start(const std::vector<std::string>& serverOptions)
    {
        std::vector<std::string> args = {"--demo", "--manifest", dir / "data/things/860/things.json", "--run-seconds",
                                         "300"};
        args.insert(args.end(), serverOptions.begin(), serverOptions.end());
        ASSERT_TRUE(server.startWith(QRV_SOURCE_DIR, dir / "demo.info", args)) << server.output();
        ASSERT_TRUE(
            program.start({"timeout", "-k", "5", "280", QRV_QUORVANE, "--demo-port", server.info("port"), "--demo-key",
                           server.info("rsa_n") + ":" + server.info("rsa_e"), "--exit-after", "240"},
                          dir.path(), dir / "data", 60))
            << program.window;
        tool({"xdotool", "windowfocus", "--sync", program.window});
    }

    void tool(const std::vector<std::string>& args)
    {
        std::vector<std::string> command = {"timeout", "20"};
        command.insert(command.end(), args.begin(), args.end());
        int code = -1;
        const std::string said = runProgram(command, code);
        EXPECT_EQ(code, 0) << args[0] << ": " << said;
    }

    // the middle of the minimap's square dx east of the player, as the probe last placed it
    Pixel minimapColumn(const Capture& c, int dx) const
    {
        const std::vector<std::string> reports = program.linesStartingWith("probe: minimap player at ");
        if (reports.empty()) return {};
        std::istringstream report(reports.back().substr(std::string("probe: minimap player at ").size()));
        int x = -1, y = -1, scale = 0;
        std::string word;
        report >> x >> y >> word >> scale;
        return c.at(x + dx * scale + scale / 2, y + scale / 2);
    }

    // the first square east of the player that the minimap does not know, nearer than 60
    int firstUnknownColumn(const Capture& c) const
    {
        int dx = 2;
        while (dx < 60 && minimapColumn(c, dx) == minimapColumn(c, 1))
            ++dx;
        return dx;
    }

    ScratchDir dir;
    GameServerProcess server;
    ProgramWindow program;
};

// The map fills (0,0)-(599,449) with 15 x 11 squares of 40 pixels, (0,5)-(599,444): the player's
// square (7, 5) at (280,205)-(319,244), the monster's three squares west of it.
TEST_F(DemoGame, EntersTheGameAndPlaysTheDemoThroughToTheLogout)
{
    start({"--script", dir / "script.json"});
    ASSERT_TRUE(program.readUntil("probe: onMapKnown")) << program.output;
    ASSERT_TRUE(program.readUntil("probe: camera 1000 1000 7")) << program.output;
    EXPECT_TRUE(program.hasLine("Entered the game as Hero")) << program.output;
    EXPECT_TRUE(program.hasLine("probe: online true")) << program.output;
    EXPECT_TRUE(program.hasLine("probe: player at 1000 1000 7")) << program.output;
    EXPECT_TRUE(program.hasLine("probe: centre 100,player")) << program.output;
    ASSERT_TRUE(program.readUntil("probe: monster Rat at 997 1000 7: 100,Rat")) << program.output;

    const Capture game =
        program.captureWhen("DemoGame", [](const Capture& c) { return isMonsterOutfit(c.at(180, 225)); });
    for (const auto& [x, y] : {std::pair{2, 7}, {597, 7}, {2, 442}, {597, 442}, {260, 225}, {340, 225}})
        EXPECT_TRUE(isGrass(game.at(x, y))) << x << "," << y << " " << game.at(x, y);
    EXPECT_TRUE(isPlayerOutfit(game.at(300, 225))) << game.at(300, 225);
    EXPECT_TRUE(isMonsterOutfit(game.at(180, 225))) << game.at(180, 225);

    // Enter opens the chat line, Enter sends it: the server echoes it as the player's talk
    tool({"xdotool", "key", "Return"});
    tool({"xdotool", "type", "--delay", "40", "hello"});
    tool({"xdotool", "key", "Return"});
    EXPECT_TRUE(program.readUntil("probe: onTalk Hero 8 1 hello 0 1000 1000 7")) << program.output;
    EXPECT_TRUE(program.readUntil("probe: chat Hero [8]: hello")) << program.output;

    // a right click on the bag two squares west and two south of the player uses it
    tool({"xdotool", "mousemove", "--window", program.window, "220", "305", "click", "3"});
    EXPECT_TRUE(
        program.readUntil("probe: container Bag 20 holds 102x100 102x37 102x5 104x1, window shows 102x100 102x37 "
                          "102x5 104x1 of 20"))
        << program.output;

    // the minimap knows the squares east of the player up to a column; the square beside the
    // player is ground it knows
    const Capture before = program.capture("DemoGameBeforeStep");
    const Pixel known = minimapColumn(before, 1);
    const int unknown = firstUnknownColumn(before);
    ASSERT_LT(unknown, 60) << known;
    tool({"xdotool", "key", "Right"});
    ASSERT_TRUE(program.readUntil("probe: moved")) << program.output;
    EXPECT_TRUE(program.readUntil("probe: player at 1001 1000 7")) << program.output;
    EXPECT_TRUE(program.readUntil("probe: camera 1001 1000 7")) << program.output;
    ASSERT_EQ(program.linesStartingWith("probe: minimap player at ").size(), 2u) << program.output;
    // and the map follows: the player stays at its centre, the monster is a square further west
    const Capture stepped = program.captureWhen("DemoGameStepped", [&](const Capture& c) {
        return minimapColumn(c, unknown - 1) == known && isMonsterOutfit(c.at(140, 225));
    });
    // the step brought that column into view: it is on the minimap now, the one past it not yet
    EXPECT_EQ(minimapColumn(stepped, unknown - 1), known);
    EXPECT_EQ(firstUnknownColumn(stepped), unknown);
    EXPECT_TRUE(isPlayerOutfit(stepped.at(300, 225))) << stepped.at(300, 225);
    EXPECT_TRUE(isMonsterOutfit(stepped.at(140, 225))) << stepped.at(140, 225);
    EXPECT_TRUE(isGrass(stepped.at(180, 225))) << stepped.at(180, 225);

    tool({"xdotool", "mousemove", "--window", program.window, "751", "580", "click", "1"});
    EXPECT_TRUE(program.readUntil("probe: onGameEnd")) << program.output;
    EXPECT_TRUE(program.linesStartingWith("probe: onConnectionError").empty()) << program.output;
    EXPECT_EQ(server.waitForExit(), 0) << server.output();
    EXPECT_NE(server.output().find("the client logged out"), std::string::npos) << server.output();
    for (const std::string& line : program.linesStartingWith("ERROR"))
        ADD_FAILURE() << line;
}

// The hostile run after the login: each message the client refuses is logged, and the client is
// still up and online, its window drawing, and leaves cleanly on Escape after the logout.
TEST_F(DemoGame, SurvivesTheHostileRunOnline)
{
    start({"--hostile"});
    ASSERT_TRUE(program.readUntil("Entered the game as Hero")) << program.output;
    // an outfit at 860 carries no mount: the server's mount 65535 never reaches the client
    const std::vector<std::string> refusals = {
        "ERROR: invalid server beat 0, using 50",
        "WARNING: the server set the player's speed to 0: it cannot walk until the speed changes",
        "ERROR: too many effects on tile 1001 999 7",
        "ERROR: ProtocolGame parse message exception (0 bytes unread, last opcode is 100, prev opcode is -1): invalid "
        "central position 1000 1000 255",
        "ERROR: ProtocolGame parse message exception (9 bytes unread, last opcode is 171, prev opcode is -1): "
        "InputMessage eof reached",
        "ERROR: extended opcode 231: the number 12345678901234567890 does not fit in 32 bits, its text is dropped",
        "ERROR: ProtocolGame parse message exception (0 bytes unread, last opcode is 254, prev opcode is -1): "
        "unhandled opcode 254"};
    for (const std::string& refusal : refusals)
        EXPECT_TRUE(program.readUntil(refusal)) << refusal << "\n" << program.output.substr(0, 8192);
    // the 300 effects on one tile are one line
    EXPECT_EQ(program.linesStartingWith("ERROR: too many effects").size(), 1u) << program.output.substr(0, 8192);
    // the map drawn on after them, the player where the first description put it
    const Capture shown = program.captureWhen("DemoGameHostile", [](const Capture& c) { return isGrass(c.at(2, 7)); });
    EXPECT_TRUE(isGrass(shown.at(2, 7))) << shown.at(2, 7);
    EXPECT_TRUE(isPlayerOutfit(shown.at(300, 225))) << shown.at(300, 225);
    EXPECT_TRUE(program.linesStartingWith("probe: onGameEnd").empty()) << program.output.substr(0, 8192);
    EXPECT_TRUE(program.linesStartingWith("probe: onConnectionError").empty()) << program.output.substr(0, 8192);

    tool({"xdotool", "key", "ctrl+l"});
    EXPECT_TRUE(program.readUntil("probe: onGameEnd")) << program.output.substr(0, 8192);
    EXPECT_EQ(server.waitForExit(), 0) << server.output();
    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(program.readUntil("Leaving: Escape on the login window")) << program.output.substr(0, 8192);
    EXPECT_TRUE(program.waitForCleanExit()) << program.output.substr(0, 8192);
}

} // namespace
