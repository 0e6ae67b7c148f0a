#pragma once

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/session/SessionFixture.h"
#include "game/world/Map.h"

#include <algorithm>
#include <string>
#include <vector>

// An online session at protocol 760 (nothing enciphered) whose peer reads what the player's
// actions send, its player on a square of ground with ground around, time driven on g_clock,
// and the events of the actions recorded as a script would see them.
class ActionsFixture : public SessionFixture
{
protected:
    static constexpr int Centre = 100;
    // on Ground (speed 150) a step of this speed takes 200 ms
    static constexpr int Speed = 750, StepMs = 200;

    void SetUp() override
    {
        SessionFixture::SetUp();
        // the wait of the trade advertisement outlives sessions: each test starts well past the last
        static int64 start = 1'000'000;
        start += 1'000'000;
        m_now = start;
        g_clock.update(m_now * 1000);
        run("local function describe(value) "
            "  if type(value) == 'userdata' then return value:getName() end "
            "  if type(value) == 'table' then return '{' .. table.concat(value, ' ') .. '}' end "
            "  return tostring(value) end "
            "for _, name in ipairs({'onWalk', 'onForceWalk', 'onAutoWalk', 'onAttackingCreatureChange', "
            "    'onFollowingCreatureChange', 'onCancelAttackAndFollow', 'onChaseModeChange', "
            "    'onFightModeChange', 'onSafeFightChange', 'onPVPModeChange'}) do "
            "  g_game[name] = function(...) local words = {} "
            "    for i = 1, select('#', ...) do words[i] = describe((select(i, ...))) end "
            "    record(name, unpack(words)) end end");
    }

    void TearDown() override
    {
        // a pre-walk waits for the server for ever: it ends here; then steps, foot finishes and
        // retries end one after another, each that runs may schedule the next, and one left at
        // the dispatcher's end would keep its creature
        if (player) player->stopWalk();
        for (int i = 0; i < 10; ++i)
            runFor(1000);
        g_map.clean();
        player = nullptr;
        SessionFixture::TearDown();
    }

    // Online at the protocol version, the player at the centre with ground within the radius.
    void goOnline(int protocolVersion = 760, int radius = 2)
    {
        useVersion(760);
        g_game.setProtocolVersion(protocolVersion);
        ASSERT_TRUE(loginToPeer());
        ASSERT_TRUE(takeLoginPacket());
        g_game.processGameStart();
        for (int x = Centre - radius; x <= Centre + radius; ++x)
            for (int y = Centre - radius; y <= Centre + radius; ++y)
                g_map.addThing(Item::create(Ground), at(x - Centre, y - Centre), -1);
        player = g_game.getLocalPlayer();
        ASSERT_TRUE(player);
        player->setSpeed(Speed);
        g_map.addThing(player, at(0, 0), -1);
        // what the game's start sent is no action's, nor what the login logged
        sent();
        run("events = {}");
        m_logMark = logLines().size();
        // the player's last step long past
        runFor(1000);
    }

    // what was logged since the game started
    std::vector<std::string> newLogLines()
    {
        const std::vector<std::string> lines = logLines();
        return std::vector<std::string>(lines.begin() + std::ptrdiff_t(std::min(m_logMark, lines.size())), lines.end());
    }

    static Position at(int dx, int dy) { return Position(Centre + dx, Centre + dy, 7); }

    // every body that arrived by now, in order
    std::vector<std::string> sent()
    {
        std::vector<std::string> bodies;
        while (!m_peer.quiet()) {
            const std::optional<std::string> body = m_peer.receive();
            if (!body) break;
            bodies.push_back(*body);
        }
        return bodies;
    }

    // the clock moved on by ms and the work due by then done
    void runFor(int64 ms)
    {
        m_now += ms;
        g_clock.update(m_now * 1000);
        g_dispatcher.poll();
    }

    // a creature of the first look at the position
    static CreaturePtr creatureAt(const Position& pos, const std::string& name, uint32 id)
    {
        const CreaturePtr made(new Creature);
        made->setName(name);
        made->setId(id);
        Outfit outfit;
        outfit.setId(1);
        made->setOutfit(outfit);
        g_map.addThing(made, pos, -1);
        return made;
    }

    LocalPlayerPtr player;
    int64 m_now = 0;
    std::size_t m_logMark = 0;
};
