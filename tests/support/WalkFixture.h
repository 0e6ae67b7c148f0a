#pragma once

#include "game/world/LocalPlayer.h"
#include "game/world/Minimap.h"
#include "support/MapFixture.h"
#include "support/WalkingGame.h"

// The map of MapFixture with a walking look of three phases, every effect id up to the frost
// trail's, a floor of ground around (100, 100, 7) and the game above installed.
class WalkFixture : public MapFixture
{
protected:
    static constexpr int Walker = 4, EffectIds = 1060;
    // grounds of speed 0 and of 160, on which speed 250 takes 640 ms a step
    static constexpr int ZeroGround = LastItem + 1, SlowGround = LastItem + 2;
    static constexpr int Centre = 100;

    void SetUp() override
    {
        MapFixture::SetUp();
        ASSERT_TRUE(loadDat(walkThings(), fixturegen::Layout::of(860)));
        GameLink::install(&game);
        // the squares other tests recorded are not this one's
        g_minimap.clean();
    }
    void TearDown() override
    {
        // steps, foot finishes and retries end one after another: each that runs may schedule the
        // next, and one left at the dispatcher's end would keep its creature
        for (int i = 0; i < 10; ++i)
            runFor(1000);
        MapFixture::TearDown();
        g_minimap.clean();
        g_map.resetAwareRange();
        game.player = nullptr;
        GameLink::install(nullptr);
    }

    // the map's things, the walking look, the two grounds and the effects
    static fixturegen::DatFile walkThings()
    {
        fixturegen::DatFile file = things();
        fixturegen::Thing walker;
        walker.phases = 3;
        walker.withSprites(1);
        file.things[1].push_back(walker);
        for (const int speed : {0, 160}) {
            fixturegen::Thing ground;
            ground.attributes = {{0, {speed}}};
            ground.withSprites(1);
            file.things[0].push_back(ground);
        }
        file.things[2].resize(EffectIds, file.things[2][0]);
        return file;
    }

    // ground tiles from centre - radius to centre + radius on floor 7
    static void groundAround(int radius = 2, int ground = SlowGround)
    {
        for (int x = Centre - radius; x <= Centre + radius; ++x)
            for (int y = Centre - radius; y <= Centre + radius; ++y)
                g_map.addThing(item(ground), Position(x, y, 7), -1);
    }
    static Position at(int dx, int dy) { return Position(Centre + dx, Centre + dy, 7); }

    // a creature of the walking look on the map at pos
    template <class Kind = Creature> static stdext::shared_object_ptr<Kind> walkerAt(const Position& pos)
    {
        const auto made = creature<Kind>("walker");
        Outfit outfit;
        outfit.setId(Walker);
        made->setOutfit(outfit);
        g_map.addThing(made, pos, -1);
        return made;
    }
    // moved as the server moves it: a step when one tile away
    static void moveTo(const CreaturePtr& moved, const Position& pos)
    {
        moved->setAllowAppearWalk(true);
        g_map.removeThing(moved);
        g_map.addThing(moved, pos, -1);
        g_dispatcher.poll();
    }
    static void runFor(int64 ms) { runUntil(g_clock.millis() + ms); }

    WalkingGame game;
};
