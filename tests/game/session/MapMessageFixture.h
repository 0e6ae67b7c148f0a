#pragma once

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/session/SessionFixture.h"
#include "game/world/Creature.h"
#include "game/world/IlvraTargetAura.h"
#include "game/world/LocalPlayer.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "support/ByteText.h"
#include "support/WalkingGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The session's items and creature looks with every effect up to the target marker and three
// missiles, a protocol that reads the server's map messages, the local player known to the game
// and the world, the centre at (100, 100, 7) and time driven from 0.
class MapMessageFixture : public SessionFixture
{
protected:
    static constexpr int Centre = 100;
    static constexpr int EffectCount = ProtocolGame::TargetMarkerEffect, MissileCount = 3;
    static constexpr uint32 PlayerId = 0x10000001, MonsterId = 0x40000001, NpcId = 7;

    void SetUp() override
    {
        SessionFixture::SetUp();
        fixturegen::DatFile file = items();
        fixturegen::Thing plain;
        plain.withSprites(1);
        file.things[1].assign(LastOutfit, plain);
        file.things[2].assign(EffectCount, plain);
        file.things[3].assign(MissileCount, plain);
        ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
        useVersion(860);
        g_clock.update(0);
        g_map.init();
        g_map.setLight(Light());
        m_player->setId(PlayerId);
        m_player->setName("Hero");
        g_game.setLocalPlayer(m_player);
        game.player = m_player;
        GameLink::install(&game);
        g_map.setCentralPosition(centre());
    }

    void TearDown() override
    {
        // steps, removals and auras end one after another: each that runs may schedule the next
        for (int i = 0; i < 10; ++i)
            runFor(2000);
        g_map.terminate();
        // the creatures it took off their tiles disappear at the next polls, letting go of them
        for (int i = 0; i < 3; ++i)
            runFor(2000);
        g_map.resetAwareRange();
        game.player = nullptr;
        GameLink::install(nullptr);
        g_clock.update(0);
        SessionFixture::TearDown();
    }

    static Position centre(int dx = 0, int dy = 0, int z = 7) { return Position(Centre + dx, Centre + dy, int16(z)); }
    static void setAwareRange(int left, int right, int top, int bottom)
    {
        AwareRange range;
        range.left = left;
        range.right = right;
        range.top = top;
        range.bottom = bottom;
        g_map.setAwareRange(range);
    }

    // the wire's records
    static std::string pos(const Position& p) { return le16(uint16(p.x)) + le16(uint16(p.y)) + char(uint8(p.z)); }
    static std::string endOfTile(int skip = 0) { return le16(uint16(ProtocolGame::TileEndMarker | skip)); }
    // an item without count or subtype
    static std::string plainItem(int id) { return le16(uint16(id)); }
    // a tile of one plain item, its end counting the empty tiles after it
    static std::string tileOf(int id, int skip = 0) { return plainItem(id) + endOfTile(skip); }
    // client ids of records without a count, a different one for each floor of a description
    static int floorItem(std::size_t floor)
    {
        const int ids[] = {Ground, Border, Bottom, Top, Torch, Sword, Bag};
        return ids[floor % std::size(ids)];
    }
    // a square of the map or a creature by id
    static std::string square(const Position& p, int stackPos) { return pos(p) + char(stackPos); }
    static std::string creatureRef(uint32 id) { return le16(0xFFFF) + le32(id); }

    // the message parsed by the fixture's protocol; false when something was left unread
    bool parse(const std::string& bytes)
    {
        const InputMessagePtr msg = messageOf(bytes);
        m_protocol->parseMessage(msg);
        return msg->eof();
    }

    // the events of "g_game" but the game's start, which the first map message brings
    std::vector<std::string> events()
    {
        std::vector<std::string> lines = SessionFixture::events();
        std::erase(lines, "onGameStart()");
        return lines;
    }

    // the first line of each logged text, without the traceback
    std::vector<std::string> errors()
    {
        std::vector<std::string> lines;
        for (const std::string& text : logLines())
            lines.push_back(text.substr(0, text.find('\n')));
        return lines;
    }

    // the client ids of a tile's stack, bottom first; none without a tile
    static std::vector<int> idsAt(const Position& p)
    {
        std::vector<int> ids;
        if (const TilePtr& tile = g_map.getTile(p))
            for (const ThingPtr& thing : tile->getThings())
                ids.push_back(int(thing->getId()));
        return ids;
    }

    static std::vector<Position> tilePositions(int floor = -1)
    {
        std::vector<Position> positions;
        for (const TilePtr& tile : g_map.getTiles(floor))
            positions.push_back(tile->getPosition());
        std::sort(positions.begin(), positions.end());
        return positions;
    }

    // a creature of look 1 known to the map and on it at p
    template <class Kind> static stdext::shared_object_ptr<Kind> creatureAt(uint32 id, const Position& p)
    {
        const stdext::shared_object_ptr<Kind> made(new Kind);
        made->setId(id);
        Outfit outfit;
        outfit.setId(1);
        made->setOutfit(outfit);
        g_map.addCreature(made);
        g_map.addThing(made, p, -1);
        return made;
    }

    static void runFor(int64 ms)
    {
        g_clock.update((g_clock.millis() + ms) * 1000);
        g_dispatcher.poll();
    }

    const ProtocolGamePtr m_protocol{new ProtocolGame};
    const LocalPlayerPtr m_player{new LocalPlayer};
    WalkingGame game;
};
