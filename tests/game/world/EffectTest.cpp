/*
 * Puts effects and missiles on a map, moves the clock and checks when they go, which phase they
 * show and what a spear leaves where it lands. SetUp loads appearances in which a few ids have
 * several phases, and the expected lifetimes build on those phase counts. Tests that add things
 * case by case share one map and one running clock, so they count from the time read at the start
 * of the case. Lifetimes and flights are checked one millisecond before the end and again at the
 * end.
 */
#include "game/world/Effect.h"
#include "foundation/RenderProfile.h"
#include "game/world/Missile.h"
#include "support/LogCapture.h"
#include "support/MapFixture.h"
#include "support/OnlineGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

// Effects and missiles: how long they stay, which phase they show, and what a landing spear does.
namespace
{

class EffectTest : public MapFixture
{
protected:
    // effects 1 to 1031 and missiles 1 to 76, with the phases the cases need
    enum { Quick = 1, Slow = Effect::SlowEffectId, Long = Effect::LongEffectId, Single = 2 };
    static constexpr int QuickPhases = 4, LongPhases = 6;

    void SetUp() override
    {
        MapFixture::SetUp();
        fixturegen::DatFile file = things();
        auto& effects = file.things[2];
        effects.assign(1031, effects[0]);
        // Ids start at 1 and the vector at 0, so an id's appearance sits at id - 1; missiles[74]
        // below is missile 75.
        effects[Quick - 1].phases = QuickPhases;
        effects[Slow - 1].phases = QuickPhases;
        effects[Long - 1].phases = LongPhases;
        for (const int id : {Quick, Slow, Long})
            effects[id - 1].withSprites(1);
        auto& missiles = file.things[3];
        missiles.assign(76, missiles[0]);
        missiles[74].phases = 3;
        missiles[74].withSprites(1);
        ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
        g_map.createTile(here)->addThing(item(Ground), -1);
    }
    void TearDown() override
    {
        g_map.clean();
        MapFixture::TearDown();
    }

    // The effect is not on the map yet: the caller adds it, or calls onAppear itself.
    static EffectPtr effect(int id)
    {
        const EffectPtr made = Effect::create();
        made->setId(id);
        return made;
    }
    // Adding the missile starts its flight, so callers read the clock before this call.
    static MissilePtr missile(int id, const Position& from, const Position& to)
    {
        const MissilePtr made = Missile::create();
        made->setId(id);
        made->setPath(from, to);
        g_map.addThing(made, from, -1);
        return made;
    }
    // A tile's thing count includes its effects but getThings does not, so the difference is the
    // number of effects. A position without a tile has 0.
    static int effectsOn(const Position& pos)
    {
        const TilePtr& tile = g_map.getTile(pos);
        return tile ? tile->getThingCount() - int(tile->getThings().size()) : 0;
    }
    // Looks in the missile list of the floor the missile's position is on; the flights tested here
    // stay on floor 7.
    static bool flying(const MissilePtr& flight)
    {
        const auto& list = g_map.getFloorMissiles()[flight->getPosition().z];
        return std::find(list.begin(), list.end(), flight) != list.end();
    }

    const Position here{100, 100, 7};
};

struct LifeCase {
    const char* name;
    int id;
    bool airMaelstrom;
    bool spearImpact;
    int lifetime;
};

TEST_F(EffectTest, AnEffectLeavesItsTileWhenItsTimeIsOver)
{
    // Quick lasts 4 phases of 75 ms, 300 in all, and Slow 4 of 300 ms, 1200 in all. Long has a
    // fixed 8000 whatever its six phases. The last case shows that being a maelstrom outranks the
    // id: 4000, not 8000.
    const LifeCase cases[] = {
        {"quick", Quick, false, false, 75 * QuickPhases},
        {"slow", Slow, false, false, 300 * QuickPhases},
        {"long", Long, false, false, 8000},
        {"one phase", Single, false, false, 75},
        {"maelstrom", Quick, true, false, 4000},
        {"spear impact", 0, false, true, 720},
        {"maelstrom of 1030", Long, true, false, 4000},
    };
    for (const LifeCase& c : cases) {
        const EffectPtr shown = effect(c.id);
        if (c.airMaelstrom) shown->setAirMaelstrom();
        if (c.spearImpact) shown->setSpearImpact();
        const int64 start = g_clock.millis();
        g_map.addThing(shown, here, -1);
        EXPECT_EQ(shown->getLifetime(), c.lifetime) << c.name;
        runUntil(start + c.lifetime - 1);
        EXPECT_EQ(effectsOn(here), 1) << c.name;
        runUntil(start + c.lifetime);
        EXPECT_EQ(effectsOn(here), 0) << c.name;
    }
}

struct PhaseCase {
    int id;
    int64 elapsed;
    int phase;
};

TEST_F(EffectTest, PhasesFollowTheClockAndTheLongEffectHoldsTheMiddleOne)
{
    // Quick's phase is elapsed / 75, held at the last one: 299 and 5000 both give 3. Slow divides
    // by 300, so 1199 gives 3. Long reaches phase 2 at 150 and still shows it at 7999.
    const PhaseCase cases[] = {
        {Quick, 0, 0},  {Quick, 74, 0},  {Quick, 75, 1}, {Quick, 299, 3}, {Quick, 5000, 3}, {Slow, 299, 0},
        {Slow, 300, 1}, {Slow, 1199, 3}, {Long, 149, 1}, {Long, 150, 2},  {Long, 7999, 2},  {Single, 500, 0},
    };
    for (const PhaseCase& c : cases) {
        const EffectPtr shown = effect(c.id);
        // The effect never joins the map, so its appearing is signalled by hand; phaseAt takes the
        // elapsed time as an argument and the clock can stand still.
        shown->onAppear();
        EXPECT_EQ(shown->phaseAt(c.elapsed, true), c.phase) << c.id << " at " << c.elapsed;
        EXPECT_EQ(shown->phaseAt(c.elapsed, false), 0) << c.id << " still";
    }
}

TEST_F(EffectTest, IdsWithoutAnAppearanceBecomeNone)
{
    // 1031 effects and 76 missiles are loaded, so 1032 and 77 are the first ids past the end. They
    // read back as 0 rather than failing.
    for (const uint32 id : {0u, 1032u, 5000u, 70000u})
        EXPECT_EQ(effect(int(id))->getId(), 0u) << id;
    EXPECT_EQ(effect(1031)->getId(), 1031u);
    const MissilePtr flight = Missile::create();
    flight->setId(77);
    EXPECT_EQ(flight->getId(), 0u);
    flight->setId(76);
    EXPECT_EQ(flight->getId(), 76u);
}

// The 256th effect is turned away with an error and the tile keeps its 255. The final runUntil has
// no start time added, so it counts on the fixture's clock standing at 0 here.
TEST_F(EffectTest, ATileTakesNoMoreThan255Effects)
{
    LogCapture log;
    for (int i = 0; i < 255; ++i)
        g_map.addThing(effect(Quick), here, -1);
    const EffectPtr refused = effect(Quick);
    g_map.addThing(refused, here, -1);
    EXPECT_EQ(effectsOn(here), 255);
    EXPECT_EQ(log.texts(Fw::LogError), (std::vector<std::string>{"ERROR: too many effects on tile 100 100 7"}));
    // every one that got on leaves on time
    runUntil(75 * QuickPhases);
    EXPECT_EQ(effectsOn(here), 0);
}

TEST_F(EffectTest, AnEffectDrawnWithAnIdBeyondTheProfileTableIsCountedUnderNone)
{
    RenderProfile::g_renderProfile.enabled = true;
    RenderProfile::resetEffectStats();
    const EffectPtr shown = Effect::create();
    // No appearance has id 5000, so the effect's id becomes 0 and both draws are counted in slot
    // 0.
    shown->setId(5000);
    shown->drawEffect(Point(0, 0), 1.0f, true, 0, 0);
    shown->drawEffect(Point(0, 0), 1.0f, true, 0, 0);
    // Copied before the reset below wipes the counters. The switch is global, so it is turned off
    // again before the result is checked.
    const uint32 draws = RenderProfile::g_renderProfile.effects[0].draws;
    RenderProfile::resetEffectStats();
    RenderProfile::g_renderProfile.enabled = false;
    EXPECT_EQ(draws, 2u);
}

struct FlightCase {
    const char* name;
    Position to;
    int landsAfter;
};

TEST_F(EffectTest, AFlightLastsItsLengthTimes150Milliseconds)
{
    // The length is measured in tiles: one diagonal step is 1.414 * 150 = 212.1, which lands at
    // 212, and three straight tiles take 450. The delta is in pixels, 32 to a tile.
    const FlightCase cases[] = {
        {"diagonal", Position(101, 101, 7), 212},
        {"straight", Position(103, 100, 7), 450},
        {"own tile", here, 0},
        {"long", Position(110, 90, 7), int(std::sqrt(200.0f) * 150)},
    };
    for (const FlightCase& c : cases) {
        const int64 start = g_clock.millis();
        const MissilePtr flight = missile(1, here, c.to);
        EXPECT_FLOAT_EQ(flight->getDuration(),
                        std::sqrt(float((c.to.x - 100) * (c.to.x - 100) + (c.to.y - 100) * (c.to.y - 100))) * 150)
            << c.name;
        EXPECT_EQ(flight->getDelta(), Point((c.to.x - 100) * 32, (c.to.y - 100) * 32)) << c.name;
        // A flight to its own tile takes 0 ms, so there is no earlier moment at which it could be
        // seen flying.
        if (c.landsAfter > 0) {
            runUntil(start + c.landsAfter - 1);
            EXPECT_TRUE(flying(flight)) << c.name;
        }
        runUntil(start + c.landsAfter);
        EXPECT_FALSE(flying(flight)) << c.name;
    }
}

TEST_F(EffectTest, TheLongestFlightHasAFiniteDuration)
{
    const MissilePtr flight = Missile::create();
    flight->setPath(Position(0, 0, 7), Position(65535, 65535, 7));
    EXPECT_TRUE(std::isfinite(flight->getDuration()));
    // The squares add up to 2 * 65535 * 65535, about 8.6 billion, which a 32-bit int cannot hold.
    // The duration must still come out near 13.9 million ms.
    EXPECT_NEAR(flight->getDuration(), 65535 * std::sqrt(2.0f) * 150, 100);
    EXPECT_EQ(flight->getDelta(), Point(65535 * 32, 65535 * 32));
    EXPECT_EQ(flight->getDirection(), Qrv::SouthEast);
}

struct LandingCase {
    const char* name;
    int id;
    bool online;
    bool creatureThere;
    bool known;
    bool impact;
    bool marked;
};

TEST_F(EffectTest, ALandingSpearMarksItsTargetOrMakesAnImpact)
{
    // Online, a single spear marks a known creature and otherwise makes an impact; a volley makes
    // an impact on an empty tile but never marks here. Offline, or with another missile, neither
    // happens.
    const LandingCase cases[] = {
        {"spear at a known creature", Missile::SpearId, true, true, true, false, true},
        {"spear at a forgotten creature", Missile::SpearId, true, true, false, true, false},
        {"spear onto an empty tile", Missile::SpearId, true, false, false, true, false},
        {"volley onto a creature", Missile::SpearVolleyId, true, true, true, false, false},
        {"volley onto an empty tile", Missile::SpearVolleyId, true, false, false, true, false},
        {"spear offline", Missile::SpearId, false, true, true, false, false},
        {"other missile", 1, true, false, false, false, false},
    };
    for (const LandingCase& c : cases) {
        // Lives for one case, so the next one starts offline unless it asks for a game of its own.
        std::optional<OnlineGame> online;
        if (c.online) online.emplace();
        const Position target(102, 100, 7);
        g_map.cleanTile(target);
        g_map.createTile(target)->addThing(item(Ground), -1);
        const CreaturePtr standing = creature("standing");
        standing->setId(7);
        // Standing on the tile and being known to the map are set separately: the forgotten
        // creature gets the first without the second.
        if (c.creatureThere) g_map.addThing(standing, target, -1);
        if (c.known) g_map.addCreature(standing);
        const int64 start = g_clock.millis();
        const MissilePtr flight = missile(c.id, here, target);
        // Two tiles at 150 ms each, so the spear lands exactly now.
        runUntil(start + 300);
        EXPECT_FALSE(flying(flight)) << c.name;
        EXPECT_EQ(standing->hasRecentSpearHit(), c.marked) << c.name;
        const ThingPtr impact = g_map.getTile(target)->getEffect(0);
        EXPECT_EQ(bool(impact), c.impact) << c.name;
        if (impact) {
            EXPECT_TRUE(impact->self_static_cast<Effect>()->isSpearImpact()) << c.name;
        }
        g_map.removeCreatureById(7);
        // The impact made at start + 300 lasts 720 ms, so by now it has left and cannot leak into
        // the next case.
        runUntil(start + 2000);
    }
}

} // namespace
