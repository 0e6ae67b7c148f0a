#pragma once

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "graphics/Painter.h"
#include "support/GameApiFixture.h"
#include "support/GameFixture.h"
#include "support/GraphicsFixture.h"
#include "support/SimulatedTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// A small world to draw, on the graphics: items, creatures and effects whose appearances are
// flat colours, loaded at 860, and things that write down where they were drawn, so that a test
// sees what drew where and in which order. Time is driven from 0.
class DrawnWorld : public GameFixtureOn<GameApiFixtureOn<GraphicsFixture>>
{
protected:
    using Base = GameFixtureOn<GameApiFixtureOn<GraphicsFixture>>;
    using Lines = std::vector<std::string>;

    // item client ids; Ground and Box lift what lies on them by 8 pixels, Lamp gives a light
    static constexpr int Ground = 100, Box = 101, Border = 102, Wall = 103, Roof = 104, Lamp = 105, Corpse = 106,
                         Plain = 107, Awning = 108, DoubledGround = 1128;
    static constexpr int Elevation = 8, LampIntensity = 3, LampColor = 180;
    // effects 1 to the last; those from FloorEffect on lie over the whole floor
    static constexpr int Look = 1, FloorEffect = 1032, EffectCount = 1035;
    // the flat colours of the sprites: the ground's, the others'
    static constexpr fixturegen::Rgba GroundColour{0, 160, 0}, ThingColour{150, 150, 150};

    // Drawn things write "<name> x,y" to the log, items with " lit" when given a light view and
    // the painter's colour and opacity when they are not white and 1; taken() takes the lines.
    class LoggedItem : public Item
    {
    public:
        LoggedItem(int clientId, Lines& log) : m_log(log) { setId(uint32(clientId)); }
        void draw(const Point& dest, float, bool, LightView* lightView) override
        {
            std::string line = std::to_string(getId()) + " " + point(dest) + (lightView ? " lit" : "");
            if (g_painter->getColor() != Color::white || g_painter->getOpacity() != 1.0f) {
                char tint[32];
                std::snprintf(tint, sizeof(tint), " #%08x@%g", g_painter->getColor().rgba(),
                              double(g_painter->getOpacity()));
                line += tint;
            }
            m_log.push_back(line);
        }

    private:
        Lines& m_log;
    };
    class LoggedCreature : public Creature
    {
    public:
        LoggedCreature(const std::string& name, Lines& log) : m_log(log)
        {
            setName(name);
            Outfit outfit;
            outfit.setId(Look);
            setOutfit(outfit);
        }
        void draw(const Point& dest, float, bool, LightView*) override
        {
            m_log.push_back(getName() + " " + point(dest));
        }

    private:
        Lines& m_log;
    };

    void SetUp() override
    {
        Base::SetUp();
        g_clock.update(0);
        ASSERT_TRUE(loadDat(things(), fixturegen::Layout::of(860)));
        ASSERT_TRUE(loadSpr({fixturegen::solid(GroundColour), fixturegen::solid(ThingColour)},
                            fixturegen::SprLayout{false, true}));
    }
    void TearDown() override
    {
        g_clock.update(g_clock.micros() + int64(3600) * 1000 * 1000);
        for (int i = 0; i < 3; ++i)
            g_dispatcher.poll();
        g_map.terminate();
        // the map keeps its zones through terminate
        g_map.setShowZones(false);
        g_clock.update(0);
        Base::TearDown();
    }

    static std::string point(const Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

    static fixturegen::DatFile things()
    {
        using fixturegen::Thing;
        const auto thing = [](std::vector<fixturegen::Attribute> attributes, int sprite = 2, int size = 1) {
            Thing made;
            made.attributes = std::move(attributes);
            made.width = made.height = size;
            made.withSprites(uint32(sprite));
            return made;
        };
        fixturegen::DatFile file;
        file.things[0] = {
            thing({{0, {100}}, {25, {Elevation}}}, 1),
            thing({{25, {Elevation}}}),
            thing({{1}}),
            thing({{2}}),
            thing({{0, {100}}}, 1),
            thing({{21, {LampIntensity, LampColor}}}),
            thing({{26}}, 2, 2),
            thing({}),
            thing({{3}}),
        };
        file.things[0].resize(DoubledGround - 100, thing({}));
        file.things[0].push_back(thing({{0, {100}}}, 1));
        file.things[1] = {thing({})};
        file.things[2].assign(EffectCount, thing({}));
        file.things[3] = {thing({})};
        return file;
    }

    ItemPtr logged(int clientId) { return ItemPtr(new LoggedItem(clientId, log)); }
    CreaturePtr loggedCreature(const std::string& name) { return CreaturePtr(new LoggedCreature(name, log)); }
    // on top of what the tile holds, by stack priority
    static void place(const ThingPtr& thing, const Position& pos) { g_map.addThing(thing, pos, Tile::StackByPriority); }

    Lines taken()
    {
        Lines lines;
        lines.swap(log);
        return lines;
    }

    // builds take no time, so no draw waits for the texture budget
    SimulatedTime time;
    Lines log;
};
