#pragma once

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/world/BossList.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "support/GameApiFixture.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>

// The map with tiles, items and creatures over the game's script classes: the appearances of
// MapFixture's ids loaded at 860, time driven from 0 on g_clock, and the dispatcher's delayed
// work run to its end before the next test.
class MapFixture : public GameFixtureOn<GameApiFixtureOn<GameFiles>>
{
protected:
    // item client ids
    static constexpr int Ground = 100, Mud = 101, Border = 102, Bottom = 103, Top = 104, Plain = 105, Fixed = 106,
                         Splash = 107, Lever = 108, HookSouthWall = 109, HookEastWall = 110, Picture = 111, Glass = 112,
                         Lens = 113, Unseen = 114, Stone = 115, Banner = 116, Rug = 117, LastItem = Rug;
    // Ground: speed 150 and minimap colour 30; Mud: a ground that is not walkable; Stone: a full
    // ground; Picture hangs with 3 x patterns, Banner with 1, Rug with 2.
    static constexpr int GroundSpeed = 150, GroundMinimapColor = 30;
    // creature look types 1 to 3, effects 1 to 20
    static constexpr int Look = 1, Mount = 3, Invisible = 13, EffectCount = 20;

    void SetUp() override
    {
        // the work directory has no name font: the one line that says so is no test's
        CreaturePtr(new Creature);
        GameFixtureOn<GameApiFixtureOn<GameFiles>>::SetUp();
        g_clock.update(0);
        ASSERT_TRUE(loadDat(things(), fixturegen::Layout::of(860)));
    }
    void TearDown() override
    {
        // whatever is still scheduled runs while its scripts' state exists
        g_clock.update(g_clock.micros() + int64(3600) * 1000 * 1000);
        for (int i = 0; i < 3; ++i)
            g_dispatcher.poll();
        g_map.terminate();
        g_bosses.terminate();
        g_clock.update(0);
        GameFixtureOn<GameApiFixtureOn<GameFiles>>::TearDown();
    }

    static fixturegen::DatFile things()
    {
        using fixturegen::Thing;
        const auto thing = [](std::vector<fixturegen::Attribute> attributes, int x = 1) {
            Thing made;
            made.attributes = std::move(attributes);
            made.patternX = x;
            made.withSprites(1);
            return made;
        };
        fixturegen::DatFile file;
        file.things[0] = {
            thing({{0, {GroundSpeed}}, {28, {GroundMinimapColor}}}),
            thing({{0, {100}}, {12}}),
            thing({{1}, {28, {40}}}),
            thing({{2}}),
            thing({{3}}),
            thing({}),
            thing({{13}}),
            thing({{11}}),
            thing({{6}}),
            thing({{2}, {18}}),
            thing({{2}, {19}}),
            thing({{17}}, 3),
            thing({{23}}),
            thing({{29, {1100}}}),
            thing({{31}}),
            thing({{0, {100}}, {30}}),
            thing({{17}}, 1),
            thing({{17}}, 2),
        };
        file.things[1] = {thing({}), thing({}), thing({})};
        file.things[2].assign(EffectCount, thing({}));
        file.things[3] = {thing({})};
        return file;
    }

    static ItemPtr item(int clientId) { return Item::create(clientId); }

    template <class Kind = Creature> static stdext::shared_object_ptr<Kind> creature(const std::string& name = {})
    {
        const stdext::shared_object_ptr<Kind> made(new Kind);
        made->setName(name);
        Outfit outfit;
        outfit.setId(Look);
        made->setOutfit(outfit);
        return made;
    }

    static void advanceMillis(int64 ms) { g_clock.update(g_clock.micros() + ms * 1000); }
    // the clock at ms and the work due by then done
    static void runUntil(int64 ms)
    {
        g_clock.update(ms * 1000);
        g_dispatcher.poll();
    }
};
