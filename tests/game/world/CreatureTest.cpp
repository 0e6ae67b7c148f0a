/*
 * Puts creatures through their public calls and compares the outcome with values written out by
 * hand. The creature tests share a fixture that replaces the script handlers of one creature with
 * recorders: a test binds the creature, changes it, then reads the record, which also empties it.
 * Timed state is stepped to absolute milliseconds, mostly just before and exactly at a limit.
 * Appearing and disappearing are settled by a later poll of the dispatcher, so the map tests run
 * to time 0 before they read the record. The orbit arithmetic is tested without a fixture, as
 * plain functions of time.
 */
#include "game/world/Creature.h"
#include "game/world/OrbitPath.h"
#include "support/MapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A creature's state as the server tells it: the events each change raises on its object, the
// colour of its name, its outfit checks, the timed squares, blinking and fades on g_dispatcher,
// auras, armour and pets, and how it appears and disappears on the map.
namespace
{

using Lines = std::vector<std::string>;

class CreatureTest : public MapFixture
{
protected:
    // the creature as the global "creature", each event written down as a line
    void watch(const CreaturePtr& watched)
    {
        setGlobalObject("creature", watched);
        // The handlers are set on this one object, so each new creature has to be watched itself.
        // A table with an x is written as a position, another table as an outfit in the form
        // type/auxType. Counting with select('#', ...) keeps nil arguments, so a missing old
        // position shows up as "nil" instead of vanishing from the line.
        run("events = {}"
            "local function text(v) if type(v) == 'table' then"
            "  if v.x then return v.x .. ',' .. v.y .. ',' .. v.z end return v.type .. '/' .. v.auxType end"
            "  return tostring(v) end "
            "local function note(name) creature[name] = function(self, ...) local line = name "
            "  for i = 1, select('#', ...) do line = line .. ' ' .. text((select(i, ...))) end "
            "  events[#events + 1] = line end end "
            "for _, name in ipairs({'onAppear', 'onDisappear', 'onWalk', 'onPositionChange', 'onDeath', "
            "  'onOutfitChange', 'onSpeedChange', 'onHealthPercentChange', 'onSkullChange', 'onShieldChange', "
            "  'onEmblemChange', 'onVocationEmblemChange', 'onIconChange'}) do note(name) end");
    }
    // Joins the lines recorded since the last call and starts an empty record, so each check sees
    // just the changes made after the one before. With nothing recorded the result is an empty
    // string.
    std::string events()
    {
        const std::string text = evalString("table.concat(events, ', ')");
        run("events = {}");
        return text;
    }

    static Outfit lookOf(ThingCategory category, int id, int auxId = 0)
    {
        Outfit outfit;
        outfit.setCategory(category);
        outfit.setId(id);
        outfit.setAuxId(auxId);
        return outfit;
    }
    // One name in each of the three sections. The colour test uses all three, so a name changed
    // here has to change in its rows too.
    void writeBosses() { dir.write("bosses.qvml", "P:\n  - Grim Warden\nA:\n  - Ash Tyrant\nB:\n  - Pale Widow\n"); }
};

// Each handler gets the new value first. Speed also passes the old one, so 220 is followed by the
// 200 the creature had before.
TEST_F(CreatureTest, EachMarkRaisesItsEventWithTheNewValue)
{
    const CreaturePtr c = creature();
    watch(c);
    c->setSkull(3);
    c->setShield(2);
    c->setEmblem(1);
    c->setIcon(9);
    c->setSpeed(220);
    // 0x85 is 0x80 + 5: the top bit becomes the flag and the rest the emblem, so the event and the
    // getter both give 5.
    c->setVocationEmblem(0x85);
    EXPECT_EQ(events(), "onSkullChange 3, onShieldChange 2, onEmblemChange 1, onIconChange 9, "
                        "onSpeedChange 220 200, onVocationEmblemChange 5");
    EXPECT_EQ(c->getVocationEmblem(), 5);
    EXPECT_TRUE(c->getVocationEmblemFlag());
    // Same emblem without the top bit: the value stays 5 and just the flag falls.
    c->setVocationEmblem(0x05);
    EXPECT_EQ(c->getVocationEmblem(), 5);
    EXPECT_FALSE(c->getVocationEmblemFlag());
}

TEST_F(CreatureTest, AnOutfitOfAnotherCategoryTakesOnlyAValidLook)
{
    const CreaturePtr c = creature();
    Outfit dressed = lookOf(ThingCategoryCreature, 2);
    dressed.setHead(7);
    c->setOutfit(dressed);
    // Watching starts after the creature is dressed, so that first change stays out of the record.
    watch(c);
    // no effect 99: refused without a word
    c->setOutfit(lookOf(ThingCategoryEffect, 0, 99));
    // Look 50 is refused as well. The next event names 2/0 as the old outfit, which shows that
    // type 2 was still worn.
    c->setOutfit(lookOf(ThingCategoryCreature, 50));
    EXPECT_EQ(events(), "");
    EXPECT_EQ(c->getOutfit().getCategory(), ThingCategoryCreature);
    // an effect look keeps the rest of the creature's outfit
    c->setOutfit(lookOf(ThingCategoryEffect, 0, 5));
    // New outfit first, then the old one. The type stays 2 because the effect look brings in its
    // category and aux id 5 and leaves the other fields, such as head 7, as they were.
    EXPECT_EQ(events(), "onOutfitChange 2/5 2/0");
    EXPECT_EQ(c->getOutfit().getCategory(), ThingCategoryEffect);
    EXPECT_EQ(c->getOutfit().getHead(), 7);
    EXPECT_EQ(c->getDisplacement(), Point(8, 8));
    EXPECT_TRUE(logLines().empty());
}

// A mount of 0 means none and is silent. 65535 and -4 are replaced by 0 with an error, while the
// rest of the outfit is still put on.
TEST_F(CreatureTest, AMountThatIsNoCreatureBecomesNoneAndIsLogged)
{
    const CreaturePtr c = creature();
    struct MountCase {
        int mount;
        int kept;
        bool logged;
    };
    const MountCase cases[] = {{65535, 0, true}, {0, 0, false}, {Mount, Mount, false}, {-4, 0, true}};
    // The log is compared as a whole after each row, so the expected lines pile up. A silent row
    // therefore also proves that nothing was added.
    Lines expected;
    for (const MountCase& m : cases) {
        Outfit outfit = lookOf(ThingCategoryCreature, Look);
        outfit.setMount(m.mount);
        c->setOutfit(outfit);
        EXPECT_EQ(c->getOutfit().getMount(), m.kept) << m.mount;
        if (m.logged)
            expected.push_back("ERROR: invalid outfit mount " + std::to_string(m.mount) +
                               "\nat:\n\t[C++]: Creature::setOutfit");
        EXPECT_EQ(logLines(), expected) << m.mount;
    }
}

// The id is kept as given, 0 or -5, while the type lookup falls back to the shared null type.
// Callers get a valid object for such an id, and both getters have to agree on it.
TEST_F(CreatureTest, ALookTypeOutsideTheListIsTheNullType)
{
    const CreaturePtr c = creature();
    for (const int look : {0, -5}) {
        c->setOutfit(lookOf(ThingCategoryCreature, look));
        EXPECT_EQ(c->getOutfit().getId(), look);
        EXPECT_EQ(c->getThingType(), g_things.getNullThingType()) << look;
        EXPECT_EQ(c->getThingTypeRaw(), g_things.getNullThingType().get()) << look;
    }
    // A valid look has to bring the creature back from the null type, so the fallback must not
    // stick.
    c->setOutfit(lookOf(ThingCategoryCreature, Look));
    EXPECT_NE(c->getThingTypeRaw(), g_things.getNullThingType().get());
}

// Lets a table row choose the class to create, since a template argument can't be stored in a row.
// Plain is a bare Creature, the others its subclasses.
enum class Kind { Plain, Player, Npc, Monster };

struct ColorCase {
    Kind kind;
    std::string name;
    int percent;
    Color expected;
};

// Kind is decided before health: an Npc keeps its colour at 10 percent even under a boss's name,
// and a Monster stays red at 5 unless its name is in the boss list. Health grades the colour of an
// ordinary player, and some names have colours of their own. "Yrsa On Ilvra" at 92 is red where
// "Anna" at 92 is (80, 161, 80).
TEST_F(CreatureTest, TheInformationColourFollowsKindNameAndHealth)
{
    writeBosses();
    // The list has to be on disk before this call, because the boss rows depend on its names.
    g_bosses.init();
    const Color red(uint8(255), uint8(0), uint8(0)), green(uint8(0), uint8(255), uint8(0));
    // The neighbouring values 93 and 92, then 71 and 70, pin both ends of the second band: 71 to
    // 92 share a colour, 93 and 70 fall outside. A Plain creature with an ordinary name is green,
    // yet "Ash Tyrant" turns red at 100 and is green again at 92.
    const ColorCase cases[] = {
        {Kind::Player, "Anna", 93, Color(uint8(0), uint8(188), uint8(0))},
        {Kind::Player, "Anna", 92, Color(uint8(80), uint8(161), uint8(80))},
        {Kind::Player, "Anna", 71, Color(uint8(80), uint8(161), uint8(80))},
        {Kind::Player, "Anna", 70, Color(uint8(161), uint8(161), uint8(0))},
        {Kind::Player, "Anna", 40, Color(uint8(255), uint8(127), uint8(0))},
        {Kind::Player, "Anna", 15, Color(uint8(191), uint8(10), uint8(10))},
        {Kind::Player, "Anna", 3, Color(uint8(133), uint8(12), uint8(12))},
        {Kind::Npc, "Trader", 100, Color(uint8(255), uint8(102), uint8(0))},
        {Kind::Npc, "Ash Tyrant", 10, Color(uint8(255), uint8(102), uint8(0))},
        {Kind::Monster, "Rat", 100, red},
        {Kind::Monster, "Rat", 5, red},
        {Kind::Monster, "Grim Warden", 50, Color(uint8(255), uint8(255), uint8(0))},
        {Kind::Monster, "Pale Widow", 100, Color(uint8(255), uint8(255), uint8(0))},
        {Kind::Player, "Yrsa On Ilvra", 100, Color(uint8(50), uint8(153), uint8(204))},
        {Kind::Player, "Yrsa On Ilvra", 92, red},
        {Kind::Player, "Tovo On Ilvra", 50, Color(uint8(255), uint8(127), uint8(0))},
        {Kind::Player, "Mirel On Ilvra", 50, green},
        {Kind::Player, "[Twitch]", 100, Color(uint8(153), uint8(50), uint8(205))},
        {Kind::Player, "[Youtuber]", 100, red},
        {Kind::Plain, "Ash Tyrant", 100, red},
        {Kind::Plain, "Ash Tyrant", 92, green},
        {Kind::Plain, "Grim Warden", 100, green},
        {Kind::Plain, "", 100, green},
    };
    for (const ColorCase& c : cases) {
        CreaturePtr made;
        switch (c.kind) {
        case Kind::Plain:
            made = creature(c.name);
            break;
        case Kind::Player:
            made = creature<Player>(c.name);
            break;
        case Kind::Npc:
            made = creature<Npc>(c.name);
            break;
        case Kind::Monster:
            made = creature<Monster>(c.name);
            break;
        }
        made->setHealthPercent(uint8(c.percent));
        EXPECT_EQ(made->getInformationColor(), c.expected) << c.name << " at " << c.percent;
    }
}

// Zero percent raises the health event first and the death after it, so a death handler already
// finds the new health reported.
TEST_F(CreatureTest, NoHealthLeftIsADeath)
{
    const CreaturePtr c = creature<Player>("Anna");
    watch(c);
    c->setHealthPercent(40);
    EXPECT_FALSE(c->isDead());
    c->setHealthPercent(0);
    EXPECT_EQ(events(), "onHealthPercentChange 40, onHealthPercentChange 0, onDeath");
    EXPECT_TRUE(c->isDead());
}

// The drawn text is cached apart from the name. Two renamings in a row must leave the cache with
// the second, not with the first or with the name given at creation.
TEST_F(CreatureTest, TheNameTextIsTheLatestName)
{
    const CreaturePtr c = creature<Monster>("Rat");
    EXPECT_EQ(c->getNameCache().getText(), "Rat");
    c->setName("Cave Rat");
    c->setName("Old Cave Rat");
    EXPECT_EQ(c->getNameCache().getText(), "Old Cave Rat");
    EXPECT_EQ(c->getName(), "Old Cave Rat");
}

// The colour comes from the index and the end time from the first call alone.
TEST_F(CreatureTest, ATimedSquareShowsForASecondFromTheFirstCall)
{
    const CreaturePtr c = creature();
    struct SquareCase {
        int index;
        Color color;
    };
    // Indices 0 to 215 count through a 6 x 6 x 6 colour cube in steps of 51. 79 = 2 x 36 + 1 x 6 +
    // 1, which gives (102, 51, 51). 216 and -1 lie outside it and give black, the same as index 0.
    const SquareCase cases[] = {{0, Color::black},
                                {216, Color::black},
                                {-1, Color::black},
                                {1, Color(uint8(0), uint8(0), uint8(51))},
                                {215, Color(uint8(255), uint8(255), uint8(255))},
                                {79, Color(uint8(102), uint8(51), uint8(51))}};
    for (const SquareCase& s : cases) {
        c->addTimedSquare(s.index);
        EXPECT_EQ(c->getTimedSquareColor(), s.color) << s.index;
    }
    // All six calls above were made at time 0, so the one second runs from there.
    runUntil(0);
    // a second square half-way leaves with the first one's end
    runUntil(500);
    c->addTimedSquare(5);
    // If the call at 500 restarted the time, the square would last until 1500. The checks at 999
    // and 1000 rule that out.
    runUntil(999);
    EXPECT_TRUE(c->hasTimedSquare());
    runUntil(1000);
    EXPECT_FALSE(c->hasTimedSquare());
}

TEST_F(CreatureTest, ABlinkingShieldTogglesEveryHalfSecond)
{
    const CreaturePtr c = creature();
    c->setShield(2);
    c->setShieldTexture("/shields/none", true);
    std::vector<bool> shown;
    // Two samples fall into each half-second. The shield starts shown and changes at 500, 1000,
    // 1500 and 2000, and a change due at the sampled millisecond has already happened, so the
    // sample at 500 is false.
    for (int ms = 250; ms <= 2000; ms += 250) {
        runUntil(ms);
        shown.push_back(c->isShowingShieldTexture());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true, true, false, false, true}));
    // switched off, it shows for good at its next turn
    runUntil(2250);
    c->setShieldTexture("/shields/none", false);
    // Blinking on would hide the shield at 2500, as it was shown from 2000. The turn at 2500 shows
    // it instead, and the check at 4000 makes sure that no later turn hides it.
    runUntil(2500);
    EXPECT_TRUE(c->isShowingShieldTexture());
    runUntil(4000);
    EXPECT_TRUE(c->isShowingShieldTexture());
}

TEST_F(CreatureTest, AColourFadeReachesItsTargetAtItsDuration)
{
    const CreaturePtr c = creature();
    c->setOutfitColor(Color::black, 1000);
    runUntil(500);
    EXPECT_NEAR(c->getOutfitColor().rF(), 0.5f, 0.01f);
    EXPECT_NEAR(c->getOutfitColor().aF(), 1.0f, 0.01f);
    runUntil(900);
    EXPECT_NEAR(c->getOutfitColor().gF(), 0.1f, 0.01f);
    runUntil(1000);
    EXPECT_EQ(c->getOutfitColor(), Color::black);
    // a new fade ends the old one; none at all sets the colour at once
    c->setOutfitColor(Color::white, 1000);
    runUntil(1200);
    // The white fade would have run until 2000. Looking at 3000 shows that none of its updates is
    // left to paint over the red.
    c->setOutfitColor(Color::red, 0);
    runUntil(3000);
    EXPECT_EQ(c->getOutfitColor(), Color::red);
}

struct AuraCase {
    int flags;
    int id;
    int kept;
};

// Bits 0x02 and 0x04 choose the one id accepted: 1044 for the first alone, 1045 for the second
// alone, 1046 for both. Another id, or neither bit, leaves 0. The flags have to be set before the
// effect, which is checked against them.
TEST_F(CreatureTest, AnAuraEffectMustMatchTheElementBits)
{
    const AuraCase cases[] = {{2, 1044, 1044}, {6, 1044, 0}, {6, 1046, 1046}, {4, 1045, 1045},
                              {4, 1044, 0},    {2, 1046, 0}, {0, 1044, 0},    {6, 1045, 0}};
    for (const AuraCase& a : cases) {
        // A new creature per row, so that an effect accepted earlier can't pass for this row's
        // result.
        const CreaturePtr c = creature();
        c->setAuraFlags(uint8(a.flags));
        c->setAuraEffect(uint16(a.id));
        EXPECT_EQ(c->getAuraEffect(), a.kept) << a.flags << " " << a.id;
    }
}

TEST_F(CreatureTest, ChangingTheElementBitsEndsTheAuraEffect)
{
    const CreaturePtr c = creature();
    c->setAuraFlags(0x02);
    c->setAuraEffect(1044);
    // From 0x02 to 0x03 just bit 0x01 changes, which is no element bit, so the effect stays.
    c->setAuraFlags(0x03);
    EXPECT_EQ(c->getAuraEffect(), 1044);
    // 0x07 adds 0x04. 1044 goes with 0x02 alone, so it is dropped and not swapped for 1046.
    c->setAuraFlags(0x07);
    EXPECT_EQ(c->getAuraEffect(), 0);
    // the name-tag bits drop the cached tag
    c->setNameTagTexture(TexturePtr(new Texture));
    // 0x17 adds bit 0x10 to 0x07 and leaves the element bits alone.
    c->setAuraFlags(0x17);
    EXPECT_FALSE(c->getNameTagTexture());
    // Switching the aura off clears bit 0x01 alone, 0x17 to 0x16. The element bits still count as
    // an aura, whereas 0x30 holds none of the three low bits and doesn't.
    c->setAura(false);
    EXPECT_EQ(c->getAuraFlags(), 0x16);
    EXPECT_TRUE(c->hasAura());
    c->setAuraFlags(0x30);
    EXPECT_FALSE(c->hasAura());
}

// The 20000 asked for is cut to 15000, so the mode falls back to 0 exactly there.
TEST_F(CreatureTest, ArmourLastsAtMostFifteenSeconds)
{
    const CreaturePtr c = creature();
    c->setArmor(1, 20000);
    runUntil(14999);
    EXPECT_EQ(c->getArmorMode(), 1);
    runUntil(15000);
    EXPECT_EQ(c->getArmorMode(), 0);
    c->setArmor(2, 1000);
    EXPECT_EQ(c->getArmorStart(), 15000);
    // Mode 3 isn't taken. It also ends the mode 2 set just before, rather than leaving that one to
    // run on.
    c->setArmor(3, 1000);
    EXPECT_EQ(c->getArmorMode(), 0);
    c->setArmor(2, 0);
    EXPECT_EQ(c->getArmorMode(), 0);
}

TEST_F(CreatureTest, APetPassiveEndsWithinTwelveSeconds)
{
    const CreaturePtr c = creature();
    // Moving the clock off 0 tells an end time from a duration: 500 ms from here must end at 600.
    runUntil(100);
    c->setPetPassive(3, 60000);
    EXPECT_EQ(c->getPetPassiveMode(), 3);
    EXPECT_EQ(c->getPetPassiveEnd() - c->getPetPassiveStart(), 12000);
    c->setPetPassive(2, 500);
    EXPECT_EQ(c->getPetPassiveEnd(), 600);
    // An unknown mode clears the passive at once, mode 0 with its end at the present time, 100.
    c->setPetPassive(4, 500);
    EXPECT_EQ(c->getPetPassiveMode(), 0);
    EXPECT_EQ(c->getPetPassiveEnd(), 100);
}

// The discharge is held between 0 and 1000 ms, so a negative duration becomes 0. The forge orbit
// is capped at 40.
TEST_F(CreatureTest, DischargesAndSpearHitsAreShortLived)
{
    const CreaturePtr c = creature();
    c->startFireDischarge(5000);
    EXPECT_EQ(c->getFireDischargeDuration(), 1000);
    c->startFireDischarge(-3);
    EXPECT_EQ(c->getFireDischargeDuration(), 0);
    EXPECT_FALSE(c->hasRecentSpearHit());
    runUntil(10);
    // Marked at 10, the hit counts as recent for 720 ms: still at 729, no longer at 730.
    c->markSpearHit();
    runUntil(729);
    EXPECT_TRUE(c->hasRecentSpearHit());
    runUntil(730);
    EXPECT_FALSE(c->hasRecentSpearHit());
    c->setForgeOrbit(41);
    EXPECT_EQ(c->getForgeOrbit(), 40);
}

// The last argument but one forces a restart. Without it a running orbit keeps its start, and a
// new call just moves its end and may throw a rock.
TEST_F(CreatureTest, ARockOrbitThrowsAtATargetOnItsFloor)
{
    const CreaturePtr c = creature();
    c->setPosition(Position(100, 100, 7));
    runUntil(1000);
    c->startRockOrbit(3, 2000, false, Position(103, 100, 7));
    runUntil(1300);
    c->startRockOrbit(3, 2000, false, Position(104, 101, 7));
    const RockOrbit& orbit = c->getRockOrbit();
    // the orbit goes on from its start; the throw starts now, from the rock's place now
    EXPECT_EQ(orbit.start, 1000);
    // 1300 + 2000: the end is counted from the second call, although the start stays at 1000.
    EXPECT_EQ(orbit.end, 3300);
    EXPECT_TRUE(orbit.launched);
    EXPECT_EQ(orbit.launchTime, 1300);
    EXPECT_EQ(orbit.launchLevel, 2);
    EXPECT_EQ(orbit.target, Position(104, 101, 7));
    // 300 ms is the time since the orbit's start at 1000, so the throw leaves from where rock 2 is
    // at that moment and doesn't jump.
    EXPECT_EQ(orbit.originOffset, orbitpath::getOrbitOffset(300, 2));
    // another floor ends the throw only on a restart
    c->startRockOrbit(1, 500, false, Position(104, 101, 6));
    EXPECT_TRUE(c->getRockOrbit().launched);
    c->startRockOrbit(1, 500, true, Position(104, 101, 6));
    EXPECT_FALSE(c->getRockOrbit().launched);
    EXPECT_EQ(c->getRockOrbit().start, 1300);
}

// One turn takes 1500 ms on a flattened ellipse, 24 wide and 10 high from its centre. Rock 1 is
// 120 degrees ahead, and 24 x cos 120 = -12. 375 ms is a quarter turn, (0, 10), and 1500 is back
// at the start.
TEST(OrbitPath, RocksCircleAThirdOfTheWayApart)
{
    EXPECT_EQ(orbitpath::getOrbitOffset(0, 0), Point(24, 0));
    EXPECT_EQ(orbitpath::getOrbitOffset(0, 1), Point(-12, 9));
    EXPECT_EQ(orbitpath::getOrbitOffset(0, 2), Point(-12, -9));
    EXPECT_EQ(orbitpath::getOrbitOffset(375, 0), Point(0, 10));
    EXPECT_EQ(orbitpath::getOrbitOffset(1500, 0), Point(24, 0));
}

struct EasedCase {
    int64 elapsed;
    Point offset;
};

// The angle runs from time 0 and not from the end of the easing, so 525 ms is half a circle, (-24,
// 0). At 1820 the angle is 264 degrees and half of the last 360 ms remains: 24 x cos 264 is about
// -2.5, halved and rounded to -1. Past the end the offset stays at (0, 0).
TEST(OrbitPath, AGlideCirclesEasingInAndOut)
{
    // 2000 ms: in over the first 300, a full circle of 1050, out over the last 360
    const EasedCase cases[] = {{0, Point(0, 0)},     {150, Point(7, 6)},    {300, Point(-5, 15)}, {525, Point(-24, 0)},
                               {1050, Point(24, 0)}, {1820, Point(-1, -7)}, {2000, Point(0, 0)},  {2100, Point(0, 0)}};
    for (const EasedCase& c : cases)
        EXPECT_EQ(orbitpath::getEasedOrbitOffset(2000, c.elapsed), c.offset) << c.elapsed;
}

struct LaunchCase {
    Point from;
    Point to;
    float t;
    Point point;
};

// Both axes move evenly, and the height is lifted by 12t(1 - t), at most 3 pixels half-way. From
// (-12, -9) at 0.25, x is -12 + 27 = 15 and y is -9 + 2.25 - 2.25 = -9. At 0 and 1 the lift is 0,
// so both ends are met exactly.
TEST(OrbitPath, AThrownRockFliesInALowArc)
{
    const LaunchCase cases[] = {
        {Point(0, 0), Point(96, 0), 0.0f, Point(0, 0)},      {Point(0, 0), Point(96, 0), 0.5f, Point(48, -3)},
        {Point(0, 0), Point(96, 0), 1.0f, Point(96, 0)},     {Point(-12, -9), Point(96, 0), 0.25f, Point(15, -9)},
        {Point(-12, -9), Point(96, 0), 0.5f, Point(42, -8)}, {Point(40, 40), Point(-24, -8), 0.5f, Point(8, 13)},
    };
    for (const LaunchCase& c : cases)
        EXPECT_EQ(orbitpath::getLaunchPoint(c.from, c.to, c.t), c.point) << c.t;
}

// Removal just schedules the check for a disappearance, and the creature is back on its tile when
// the poll runs it. The position is the same on return, so its event comes once, with nil as the
// old place.
TEST_F(CreatureTest, LeavingAndComingBackInOnePollIsNoDisappearance)
{
    const TilePtr tile = g_map.createTile(Position(100, 100, 7));
    const CreaturePtr c = creature();
    watch(c);
    tile->addThing(c, -1);
    EXPECT_FALSE(c->isRemoved());
    tile->removeThing(c);
    tile->addThing(c, -1);
    runUntil(0);
    EXPECT_EQ(events(), "onPositionChange 100,100,7 nil, onAppear");
    EXPECT_FALSE(c->isRemoved());
    // gone for good once a poll has passed
    tile->removeThing(c);
    runUntil(0);
    EXPECT_EQ(events(), "onDisappear");
    EXPECT_TRUE(c->isRemoved());
    EXPECT_FALSE(c->getPosition().isValid());
}

struct MoveCase {
    std::string name;
    Position to;
    bool allowWalk;
    std::string events;
};

// A step needs all three: the flag, a distance of one tile (diagonals count) and the same floor.
// Anything else is told as a disappearance and an appearance. The position event names the new
// place first, onWalk the old one first.
TEST_F(CreatureTest, AMoveIsAStepOnlyOneTileAwayWhenTheServerSaysSo)
{
    const Position from(100, 100, 7);
    const MoveCase cases[] = {
        {"step", Position(101, 99, 7), true, "onPositionChange 101,99,7 100,100,7, onWalk 100,100,7 101,99,7"},
        {"unannounced", Position(101, 100, 7), false, "onPositionChange 101,100,7 100,100,7, onDisappear, onAppear"},
        {"far", Position(102, 100, 7), true, "onPositionChange 102,100,7 100,100,7, onDisappear, onAppear"},
        {"floor", Position(100, 100, 6), true, "onPositionChange 100,100,6 100,100,7, onDisappear, onAppear"},
    };
    for (const MoveCase& m : cases) {
        const CreaturePtr c = creature();
        g_map.createTile(from)->addThing(c, -1);
        // Watched after the first placing, whose position change would otherwise lead the record.
        watch(c);
        g_map.getTile(from)->removeThing(c);
        // The flag has to be up before the creature is added, because the arrival decides between
        // walking and appearing.
        c->setAllowAppearWalk(m.allowWalk);
        g_map.getOrCreateTile(m.to)->addThing(c, -1);
        runUntil(0);
        EXPECT_EQ(events(), m.events) << m.name;
        // A step uses the flag up. The far and floor moves leave it set.
        EXPECT_EQ(c->isAllowAppearWalk(), m.allowWalk && m.name != "step") << m.name;
        g_map.getTile(m.to)->removeThing(c);
        // The old creature's recorders write to the same global record, so its disappearance has
        // to run before the next row empties that record.
        runUntil(0);
    }
}

struct SeenCase {
    Kind kind;
    std::string name;
    ThingCategory category;
    int auxId;
    bool invisible;
    bool seen;
};

// Invisibility is one particular effect look; effect 12 is an ordinary one. The exception for
// targets goes by the name "Target" and holds for a bare Creature and an Npc alike.
TEST_F(CreatureTest, AnInvisibleCreatureIsSeenOnlyAsAPlayerOrATarget)
{
    const SeenCase cases[] = {
        {Kind::Monster, "Rat", ThingCategoryCreature, 0, false, true},
        {Kind::Monster, "Rat", ThingCategoryEffect, Invisible, true, false},
        {Kind::Monster, "Rat", ThingCategoryEffect, 12, false, true},
        {Kind::Player, "Anna", ThingCategoryEffect, Invisible, true, true},
        {Kind::Plain, "Target", ThingCategoryEffect, Invisible, true, true},
        {Kind::Npc, "Target", ThingCategoryEffect, Invisible, true, true},
    };
    for (const SeenCase& s : cases) {
        // The branches yield pointers to different classes, so each is turned into a CreaturePtr
        // to give the expression one type.
        CreaturePtr c = s.kind == Kind::Player  ? CreaturePtr(creature<Player>(s.name))
                        : s.kind == Kind::Npc   ? CreaturePtr(creature<Npc>(s.name))
                        : s.kind == Kind::Plain ? creature(s.name)
                                                : CreaturePtr(creature<Monster>(s.name));
        if (s.category != ThingCategoryCreature) c->setOutfit(lookOf(s.category, 0, s.auxId));
        EXPECT_EQ(c->isInvisible(), s.invisible) << s.name << " " << s.auxId;
        EXPECT_EQ(c->canBeSeen(), s.seen) << s.name << " " << s.auxId;
    }
}

} // namespace

namespace
{

TEST_F(CreatureTest, ScriptsDressCreaturesAndStackThemOnTiles)
{
    setGlobalObject("tile", g_map.createTile(Position(100, 100, 7)));
    setGlobalObject("anna", creature<Player>("Anna"));
    // Both are added with -1 and the scripted creature goes first. The order matters for the stack
    // positions checked below.
    run("made = Creature.create() made:setOutfit({type = 2, head = 3, mount = 3}) "
        "tile:addThing(made, -1) tile:addThing(anna, -1)");
    // The mount asked for doesn't come back from getOutfit. tostring is needed around it, since
    // joining nil to a string is an error in Lua.
    EXPECT_EQ(evalString("made:getOutfit().type .. ' ' .. made:getOutfit().head .. ' ' .. "
                         "tostring(made:getOutfit().mount)"),
              "2 3 nil");
    // The creature added first is the top one, and the second has stack position 1.
    EXPECT_EQ(evalString("tostring(tile:getTopCreature() == made) .. ' ' .. tile:getThingStackPos(anna) .. ' ' .. "
                         "anna:getPosition().x .. ' ' .. tostring(anna:getTile() == tile)"),
              "true 1 100 true");
    EXPECT_EQ(evalString("anna:getName() .. ' ' .. tostring(anna:isPlayer()) .. ' ' .. tostring(made:isPlayer())"),
              "Anna true false");
}

} // namespace
