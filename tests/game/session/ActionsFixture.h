#pragma once

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/session/SessionFixture.h"
#include "game/world/Map.h"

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
        m_now = 1'000'000;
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
        g_map.clean();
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
        // what the game's start sent is no action's
        sent();
        run("events = {}");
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
};
