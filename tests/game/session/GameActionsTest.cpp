/*
 * Calls the player's actions on g_game and compares three results: the message bodies the peer
 * received, the events scripts were told of, and the lines logged. Both sent() and newLogLines()
 * come from the fixture, but only sent() uses up what it returns, and tests clear the event list
 * by hand where the setup has filled it. Time stands still unless a test moves it with runFor(),
 * which also runs the work then due, so waits are checked to the millisecond. Tables of cases hold
 * the variants that differ in version, count, text or target.
 */
#include "game/assets/GameVersions.h"
#include "game/session/ActionsFixture.h"
#include "game/session/ClientBytes.h"
#include "support/CaseNames.h"
#include "support/SimulatedTime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// What the player's actions send, when they refuse, and what they tell the scripts.
namespace
{

using Bodies = std::vector<std::string>;
using Lines = std::vector<std::string>;

class GameActions : public ActionsFixture
{
protected:
    // The player's id is 268435457 in decimal, the form in which the spell texts below carry it.
    static constexpr uint32 PlayerId = 0x10000001, RatId = 0x40000001, WolfId = 0x40000002;

    // The rat stands on the outermost ground east of the player, two squares away, so the square
    // between them stays free.
    void goOnlineWithRat(int protocolVersion = 760)
    {
        goOnline(protocolVersion);
        player->setId(PlayerId);
        rat = creatureAt(at(2, 0), "Rat", RatId);
    }

    // An id of 0 turns the attack message into its cancel. The second number is counted up or is a
    // creature's id, depending on the protocol version.
    static std::string attackBody(uint32 id, uint32 seq) { return "\xA1" + le32(id) + le32(seq); }

    CreaturePtr rat;
};

TEST_F(GameActions, AStepOntoAnUnknownSquareGoesOutAndLocksWalkingFor250Ms)
{
    // A radius of 0 puts ground under the player alone, so the square to the east is unknown to
    // the map.
    goOnline(760, 0);
    EXPECT_TRUE(g_game.walk(Qrv::East));
    EXPECT_EQ(sent(), Bodies{"\x66"});
    // The second value of onWalk tells a dash from a plain step: false here, true in the dash
    // tests.
    EXPECT_EQ(events(), (Lines{"onWalk(1,false)", "onForceWalk(1)"}));
    EXPECT_FALSE(player->isPreWalking()) << "nothing to walk onto on screen";
    EXPECT_EQ(g_game.getLastWalkDir(), Qrv::East);

    // The lock is checked from both sides: refused at 249 ms, accepted at 250.
    runFor(249);
    EXPECT_FALSE(g_game.walk(Qrv::East));
    runFor(1);
    EXPECT_TRUE(g_game.walk(Qrv::East));
    EXPECT_EQ(sent(), Bodies{"\x66"});
}

TEST_F(GameActions, TheLastDirectionIsNotTriedAgainWhileThePlayerCannotWalk)
{
    goOnline(760, 0);
    ASSERT_TRUE(g_game.walk(Qrv::East));
    sent();
    // The refused step repeats the direction last walked, so it is dropped instead of being kept
    // for later: 2000 ms on, nothing has followed.
    EXPECT_FALSE(g_game.walk(Qrv::East));
    runFor(2000);
    EXPECT_EQ(sent(), Bodies());
    EXPECT_EQ(events(), (Lines{"onWalk(1,false)", "onForceWalk(1)"}));
}

TEST_F(GameActions, AnotherDirectionIsTriedAgainOnceThePlayerCanWalk)
{
    goOnline(760, 0);
    ASSERT_TRUE(g_game.walk(Qrv::East));
    sent();
    runFor(100);
    // locked until 250, the last step long over: tried every millisecond
    EXPECT_FALSE(g_game.walk(Qrv::South));
    // 100 + 149 = 249 ms after the first step: still locked. One more millisecond opens the lock
    // and the remembered step goes out without a new call.
    runFor(149);
    EXPECT_EQ(sent(), Bodies());
    runFor(1);
    EXPECT_EQ(sent(), Bodies{"\x67"});
    EXPECT_EQ(g_game.getLastWalkDir(), Qrv::South);
}

TEST_F(GameActions, ADirectionRefusedMidStepIsTriedWhenTheStepEnds)
{
    goOnline();
    ASSERT_TRUE(g_game.walk(Qrv::East));
    runFor(50);
    EXPECT_FALSE(g_game.walk(Qrv::South));
    // the server confirms the step
    runFor(50);
    // Taking the player off the map and putting it on the next square stands in for the server's
    // move. Without it the step would stay a guess of the client's.
    g_map.removeThing(player);
    g_map.addThing(player, at(1, 0), -1);
    // 50 + 50 + 99 = 199 ms, one short of the step's 200, so the last direction is still the first
    // one.
    runFor(99);
    EXPECT_EQ(g_game.getLastWalkDir(), Qrv::East);
    int waited = 199;
    // Counts on from 199 until the new direction goes out. The cap of 1000 ends the loop with a
    // failed check should that never happen.
    while (g_game.getLastWalkDir() != Qrv::South && waited < 1000) {
        runFor(1);
        ++waited;
    }
    EXPECT_EQ(waited, StepMs);
    EXPECT_EQ(sent(), (Bodies{"\x66", "\x67"}));
}

TEST_F(GameActions, AStepWhileTheServerWalksThePlayerStopsInstead)
{
    goOnline();
    g_map.removeThing(player);
    // Has to be set before the player is put back: appearing on a neighbouring square then counts
    // as a walk led by the server.
    player->setAllowAppearWalk(true);
    g_map.addThing(player, at(0, 1), -1);
    ASSERT_TRUE(player->isServerWalking());
    EXPECT_FALSE(g_game.walk(Qrv::East));
    // The stop message takes the place of the step, and scripts hear nothing of either.
    EXPECT_EQ(sent(), Bodies{"\x69"});
    EXPECT_EQ(events(), Lines());
}

TEST_F(GameActions, AStepOntoAWalkableSquareStartsOnScreen)
{
    goOnline();
    EXPECT_TRUE(g_game.walk(Qrv::SouthWest));
    // With known, free ground to the south-west the player moves on screen at once, ahead of the
    // server's answer.
    EXPECT_TRUE(player->isPreWalking());
    EXPECT_EQ(sent(), Bodies{"\x6C"});
}

TEST_F(GameActions, AKnownSquareThatCannotBeWalkedTakesNoStep)
{
    goOnline();
    // The rat blocks a square that is known. Unlike the unknown square above, which is left to the
    // server to judge, this one is refused by the client.
    creatureAt(at(1, 0), "Rat", RatId);
    EXPECT_FALSE(g_game.walk(Qrv::East));
    EXPECT_EQ(sent(), Bodies());
    EXPECT_EQ(events(), Lines());
}

TEST_F(GameActions, WalkingGivesChasingUpBeforeTheStepIsTold)
{
    goOnlineWithRat();
    g_game.setChaseMode(1);
    g_game.attack(rat);
    sent();
    run("events = {}");
    ASSERT_TRUE(g_game.walk(Qrv::South));
    EXPECT_EQ(g_game.getChaseMode(), 0);
    // The modes go out before the step, with chasing now 0. The bytes after 160 are the fight
    // mode, the chase mode and the safe fight flag.
    EXPECT_EQ(sent(), (Bodies{bytes({160, 2, 0, 1}), "\x67"}));
    EXPECT_EQ(events(), (Lines{"onChaseModeChange(0)", "onWalk(2,false)", "onForceWalk(2)"}));
}

struct DashCase {
    std::string name;
    // -1: none measured yet
    int ping;
    // Milliseconds from one accepted dash to the next; the test expects a refusal one millisecond
    // earlier.
    int wait;
};

std::ostream& operator<<(std::ostream& out, const DashCase& c)
{
    return out << c.name;
}

// The wait is the step's 200 ms less the ping: 200 - 40 = 160. For 190 only 10 would remain, and
// the floor of 30 applies. An unmeasured ping counts as -1, so 200 + 1 = 201.
const DashCase DashCases[] = {
    {"ping_40", 40, 160},
    {"ping_190_waits_the_least", 190, 30},
    {"no_ping_yet", -1, 201},
};

class DashWalk : public GameActions, public testing::WithParamInterface<DashCase>
{
};

TEST_P(DashWalk, WaitsTheStepLessThePingBetweenTwoSteps)
{
    goOnline();
    if (GetParam().ping >= 0) {
        // Simulated time moves between the ping and its answer, which makes the measured delay
        // exactly the one of the case.
        SimulatedTime time(stdext::micros());
        g_game.setPingDelay(1 << 30);
        g_game.ping();
        time.advance(int64(GetParam().ping) * 1000);
        g_game.processPingBack();
    }
    // Drops the ping message and its events, so that the checks below see the two dashes alone.
    sent();
    run("events = {}");
    // long past the player's last step
    runFor(1000);
    ASSERT_TRUE(g_game.dashWalk(Qrv::East));
    EXPECT_TRUE(player->isPreWalking());
    runFor(GetParam().wait - 1);
    EXPECT_FALSE(g_game.dashWalk(Qrv::East));
    runFor(1);
    EXPECT_TRUE(g_game.dashWalk(Qrv::East));
    EXPECT_EQ(sent(), (Bodies{"\x66", "\x66"}));
    EXPECT_EQ(events(), (Lines{"onWalk(1,true)", "onForceWalk(1)", "onWalk(1,true)", "onForceWalk(1)"}));
}

INSTANTIATE_TEST_SUITE_P(Pings, DashWalk, testing::ValuesIn(DashCases), CaseByName());

TEST_F(GameActions, AnAutoWalkOf127DirectionsGoesOutAndOf128IsRefused)
{
    goOnline();
    g_game.autoWalk(std::vector<Qrv::Direction>(127, Qrv::East));
    // One byte holds the count and one byte each direction. East is 1 both on the wire and in the
    // scripts' event.
    EXPECT_EQ(sent(), Bodies{bytes({100, 127}) + std::string(127, '\x01')});
    std::string east = "1";
    for (int i = 1; i < 127; ++i)
        east += " 1";
    EXPECT_EQ(events(), Lines{"onAutoWalk({" + east + "})"});

    // Ends the walk accepted above, so that the refusal below is down to the length of the path.
    player->stopWalk();
    run("events = {}");
    g_game.autoWalk(std::vector<Qrv::Direction>(128, Qrv::East));
    EXPECT_EQ(sent(), Bodies());
    EXPECT_EQ(events(), Lines());
    EXPECT_EQ(newLogLines(), Lines{"ERROR: Auto walk path too great, the maximum number of directions is 127"});
}

TEST_F(GameActions, TheFirstStepOfAnAutoWalkGoesAloneWhereTheServerWantsIt)
{
    goOnline();
    g_game.enableFeature(Qrv::GameAutoWalkFirstStep);
    g_game.autoWalk({Qrv::East, Qrv::East, Qrv::South});
    // The first direction becomes an ordinary step and the other two follow as a path. South is 7
    // on the wire but 2 in the scripts' event: the message has its own numbering of directions.
    EXPECT_EQ(sent(), (Bodies{"\x66", bytes({100, 2, 1, 7})}));
    EXPECT_EQ(events(), (Lines{"onForceWalk(1)", "onAutoWalk({1 2})"}));
}

struct SequenceCase {
    std::string name;
    int protocolVersion;
    uint32 attackSeq;
    uint32 cancelSeq;
};

std::ostream& operator<<(std::ostream& out, const SequenceCase& c)
{
    return out << c.name;
}

// Up to 962 a counter numbers the requests, so the cancel gets 2. From 963 the creature's id is
// sent in its place, and the cancel carries the id of the creature no longer attacked.
const SequenceCase SequenceCases[] = {
    {"counted_up_to_962", 962, 1, 2},
    {"the_creatures_id_from_963", 963, 0x40000001, 0x40000001},
};

class AttackSequence : public GameActions, public testing::WithParamInterface<SequenceCase>
{
};

TEST_P(AttackSequence, AttackingTheAttackedCreatureAgainCancels)
{
    goOnlineWithRat(GetParam().protocolVersion);
    g_game.attack(rat);
    EXPECT_TRUE(g_game.isAttacking());
    // Attacking is a toggle: the second call on the same creature cancels. Each event names the
    // new creature first and the former one second.
    g_game.attack(rat);
    EXPECT_FALSE(g_game.isAttacking());
    EXPECT_EQ(sent(), (Bodies{attackBody(RatId, GetParam().attackSeq), attackBody(0, GetParam().cancelSeq)}));
    EXPECT_EQ(events(), (Lines{"onAttackingCreatureChange(Rat,nil)", "onAttackingCreatureChange(nil,Rat)"}));
}

INSTANTIATE_TEST_SUITE_P(Versions, AttackSequence, testing::ValuesIn(SequenceCases), CaseByName());

TEST_F(GameActions, CancellingWhatIsNotThereStillSendsAndOnlyTheFollowIsTold)
{
    goOnline(962);
    g_game.cancelFollow();
    g_game.cancelAttack();
    // Follow and attack draw from one counter: the follow takes 1, the attack 2.
    EXPECT_EQ(sent(), (Bodies{"\xA2" + le32(0) + le32(1), attackBody(0, 2)}));
    EXPECT_EQ(events(), Lines{"onFollowingCreatureChange(nil,nil)"});
}

TEST_F(GameActions, FollowingEndsTheAttackAndAttackingEndsTheFollow)
{
    goOnlineWithRat(962);
    g_game.attack(rat);
    g_game.follow(rat);
    EXPECT_FALSE(g_game.isAttacking());
    EXPECT_EQ(g_game.getFollowingCreature(), rat);
    g_game.attack(rat);
    EXPECT_FALSE(g_game.isFollowing());
    // Each change of target is two messages, first the cancel of the old request and then the new
    // one, and the five share one count from 1 to 5.
    EXPECT_EQ(sent(), (Bodies{attackBody(RatId, 1), attackBody(0, 2), "\xA2" + le32(RatId) + le32(3),
                              "\xA2" + le32(0) + le32(4), attackBody(RatId, 5)}));
}

TEST_F(GameActions, TheServerCancelsOnlyTheLatestAttackOrAnyWithZero)
{
    goOnlineWithRat(962);
    const CreaturePtr wolf = creatureAt(at(-2, 0), "Wolf", WolfId);
    g_game.attack(rat);
    g_game.attack(wolf);
    sent();
    // The rat's attack had number 1 and the wolf's 2. A cancel that names the older request must
    // not end the newer one.
    g_game.processAttackCancel(1);
    EXPECT_EQ(g_game.getAttackingCreature(), wolf) << "the rat's request was older";
    EXPECT_EQ(sent(), Bodies());
    // The latest request is named, so the attack ends. The client answers with a cancel of its
    // own, which uses up number 3.
    g_game.processAttackCancel(2);
    EXPECT_FALSE(g_game.isAttacking());
    EXPECT_EQ(sent(), Bodies{attackBody(0, 3)});

    g_game.attack(wolf);
    sent();
    // Zero fits whichever attack is running. The new attack took number 4, so the client's cancel
    // is number 5.
    g_game.processAttackCancel(0);
    EXPECT_FALSE(g_game.isAttacking());
    EXPECT_EQ(sent(), Bodies{attackBody(0, 5)});
}

struct MoveCase {
    std::string name;
    int count;
    int sentCount;
};

std::ostream& operator<<(std::ostream& out, const MoveCase& c)
{
    return out << c.name;
}

// Counts of zero and below are raised to 1. 300 goes out unchanged, as the field has two bytes.
const MoveCase MoveCases[] = {
    {"none_moves_one", 0, 1},
    {"below_none_moves_one", -5, 1},
    {"a_stack_of_300", 300, 300},
};

class MoveCount : public GameActions, public testing::WithParamInterface<MoveCase>
{
};

TEST_P(MoveCount, IsAtLeastOneAndACreatureGoesAs99)
{
    goOnlineWithRat();
    g_game.move(rat, at(2, 1), GetParam().count);
    // A creature has no item id to send: the fixed value 99 stands in its place, after the square
    // it leaves and before its stack position.
    EXPECT_EQ(sent(), Bodies{"\x78" + pos(at(2, 0)) + le16(99) + char(rat->getStackPos()) + pos(at(2, 1)) +
                             le16(uint16(GetParam().sentCount))});
}

INSTANTIATE_TEST_SUITE_P(Counts, MoveCount, testing::ValuesIn(MoveCases), CaseByName());

TEST_F(GameActions, AMoveOntoTheSameSquareSendsNothing)
{
    goOnlineWithRat();
    // The target is the square on which the rat already stands.
    g_game.move(rat, at(2, 0), 1);
    EXPECT_EQ(sent(), Bodies());
}

TEST_F(GameActions, TheAdvertisementWaits120SecondsAfterATradeMessageByHand)
{
    goOnline();
    // The talk by hand starts the wait, and its mode 7 and channel 5 are the ones the
    // advertisement itself uses.
    g_game.talkChannel(Qrv::MessageMode(7), 5, "wts sword");
    EXPECT_EQ(sent(), Bodies{"\x96" + modeByte(7) + le16(5) + str("wts sword")});
    EXPECT_FALSE(g_game.autoTradeSend("wts shield"));
    // 119999 ms is the last moment of refusal, and one more completes the 120 seconds.
    runFor(119999);
    EXPECT_FALSE(g_game.autoTradeSend("wts shield"));
    runFor(1);
    EXPECT_TRUE(g_game.autoTradeSend("wts shield"));
    EXPECT_EQ(sent(), Bodies{"\x96" + modeByte(7) + le16(5) + str("wts shield")});
    // An advertisement that went out starts the wait anew, so the next one is refused at once.
    EXPECT_FALSE(g_game.autoTradeSend("wts shield"));
}

TEST_F(GameActions, TheAdvertisementCarriesAtMost255Bytes)
{
    goOnline();
    // The refused texts come first: a successful send would start the wait, and then they would be
    // refused for that instead of their length.
    EXPECT_FALSE(g_game.autoTradeSend(std::string(256, 'a')));
    EXPECT_FALSE(g_game.autoTradeSend(""));
    EXPECT_EQ(sent(), Bodies());
    EXPECT_TRUE(g_game.autoTradeSend(std::string(255, 'a')));
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(GameActions, TheAdvertisementGoesOutWhereScriptsAreRefused)
{
    goOnline();
    run("g_game.talk('hello')");
    // Called from a script like the talk before it, yet it returns true and sends. The one line in
    // the log belongs to the talk.
    EXPECT_EQ(evalString("tostring(g_game.autoTradeSend('wts sword'))"), "true");
    EXPECT_EQ(sent(), Bodies{"\x96" + modeByte(7) + le16(5) + str("wts sword")});
    EXPECT_THAT(newLogLines(), testing::ElementsAre(testing::HasSubstr("bot protected")));
}

struct SpellCase {
    std::string name;
    std::string words;
    // %s: the player's square and id; empty: nothing said
    std::string said;
};

std::ostream& operator<<(std::ostream& out, const SpellCase& c)
{
    return out << c.name;
}

// Leech and heal words get the player's square and id appended in quotes, and the word self is
// dropped. Other words go out as they are if they have at most 60 characters and no capital or
// digit, as the neighbouring cases at 60 and 61 show.
const SpellCase SpellCases[] = {
    {"leech_on_the_player", "earth leech self", "earth leech \"100,100,7,268435457\""},
    {"heal_on_the_player", "water heal", "water heal \"100,100,7,268435457\""},
    {"other_words_as_they_are", "frost-bolt wave", "frost-bolt wave"},
    {"a_capital_letter", "Water heal", ""},
    {"a_digit", "water heal 2", ""},
    {"sixty_letters", std::string(60, 'a'), std::string(60, 'a')},
    {"sixty_one_letters", std::string(61, 'a'), ""},
    {"nothing", "", ""},
};

class SpellHelper : public GameActions, public testing::WithParamInterface<SpellCase>
{
};

TEST_P(SpellHelper, SaysKnownWordsEvenForAScript)
{
    goOnline();
    player->setId(PlayerId);
    // Run as a script on purpose: the same talk called directly from a script would be refused and
    // logged.
    run("g_game.helperCastSpell('" + GetParam().words + "')");
    const Bodies expected = GetParam().said.empty() ? Bodies() : Bodies{"\x96" + modeByte(1) + str(GetParam().said)};
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(newLogLines(), Lines()) << "the helper is not refused";
}

INSTANTIATE_TEST_SUITE_P(Words, SpellHelper, testing::ValuesIn(SpellCases), CaseByName());

TEST_F(GameActions, APotionHelperUsesOnlyPotionsOnThePlayer)
{
    goOnline();
    player->setId(PlayerId);
    // The ids 240 and 239 lie on either side of the rule. The refused one leaves neither a message
    // nor a log line.
    run("g_game.helperUsePotion(240)");
    EXPECT_EQ(sent(), Bodies());
    run("g_game.helperUsePotion(239)");
    // The position with x 0xFFFF stands for the inventory instead of a square. The potion's id and
    // a stack position of 0 follow, then the player's id as the target.
    EXPECT_EQ(sent(), Bodies{"\x84" + pos(Position(0xFFFF, 0, 0)) + le16(239) + char(0) + le32(PlayerId)});
    EXPECT_EQ(newLogLines(), Lines());
}

struct HelperAttackCase {
    std::string name;
    Position at;
    int health;
    bool attacks;
};

std::ostream& operator<<(std::ostream& out, const HelperAttackCase& c)
{
    return out << c.name;
}

// Distance is the larger of the two axes: (107, 93) is 7 away on both and still in reach, (108,
// 100) is 8 away on one and out of it. The last two are near enough and fail on floor or health.
const HelperAttackCase HelperAttackCases[] = {
    {"seven_away", Position(107, 93, 7), 100, true},
    {"eight_away", Position(108, 100, 7), 100, false},
    {"another_floor", Position(101, 100, 6), 100, false},
    {"dead", Position(101, 100, 7), 0, false},
};

class AttackHelper : public GameActions, public testing::WithParamInterface<HelperAttackCase>
{
};

TEST_P(AttackHelper, AttacksLivingMonstersNearby)
{
    goOnline(962);
    // Created as a monster and not by creatureAt(), since the helper is about monsters and the
    // case sets the health.
    const stdext::shared_object_ptr<Monster> monster(new Monster);
    monster->setName("Rat");
    monster->setId(RatId);
    monster->setHealthPercent(uint8(GetParam().health));
    g_map.addThing(monster, GetParam().at, -1);
    // Makes the monster reachable by name for the script in the next line.
    setGlobalObject("monster", monster);
    run("g_game.helperAttack(monster)");
    EXPECT_EQ(sent(), GetParam().attacks ? Bodies{attackBody(RatId, 1)} : Bodies());
    EXPECT_EQ(newLogLines(), Lines());
}

INSTANTIATE_TEST_SUITE_P(Targets, AttackHelper, testing::ValuesIn(HelperAttackCases), CaseByName());

TEST_F(GameActions, ThePvpModeNeedsItsFeature)
{
    goOnline();
    g_game.setPVPMode(2);
    EXPECT_EQ(g_game.getPVPMode(), 0);
    EXPECT_EQ(sent(), Bodies());
    g_game.enableFeature(Qrv::GamePvpMode);
    g_game.setPVPMode(2);
    EXPECT_EQ(g_game.getPVPMode(), 2);
    // Repeating the current mode sends and tells nothing, so one message and one event remain.
    g_game.setPVPMode(2);
    // With the feature on, the message of the modes grows by a fifth byte that holds the new mode.
    EXPECT_EQ(sent(), Bodies{bytes({160, 2, 0, 1, 2})});
    EXPECT_EQ(events(), Lines{"onPVPModeChange(2)"});
}

// the things the actions below act on: a rat at (102, 100, 7), seven coins at (101, 100, 7)
struct Scene {
    CreaturePtr rat;
    ItemPtr coins;
};

// Both functions get the same scene: call performs the action, body builds the bytes it should
// produce, so a case can name things that exist only once the test runs.
struct ThingActionCase {
    std::string name;
    int protocolVersion;
    std::function<void(const Scene&)> call;
    // empty: nothing sent
    std::function<std::string(const Scene&)> body;
};

std::ostream& operator<<(std::ostream& out, const ThingActionCase& c)
{
    return out << c.name;
}

const Position Inventory(0xFFFF, 0, 0);
const Position CoinsSquare(101, 100, 7);
const Position RatSquare(102, 100, 7);
constexpr uint32 Rat = 0x40000001;
constexpr int CoinsId = 104, FlaskId = 105;

// Gives the empty body by which a case says that no message is expected.
std::string nothing(const Scene&)
{
    return {};
}

// Where a message has room for a 16-bit id only, a creature's id is cut to its lower half:
// 0x40000001 becomes 1. Item messages carry the square, the id and then the stack position, which
// is 1 for the coins as the ground below takes 0.
const ThingActionCase ThingActionCases[] = {
    {"look_at_a_creature_by_its_id_from_961", 961, [](const Scene& s) { g_game.look(s.rat); },
     [](const Scene&) { return "\x8D" + le32(Rat); }},
    {"look_at_a_creature_on_its_square_up_to_960", 960, [](const Scene& s) { g_game.look(s.rat); },
     [](const Scene&) { return "\x8C" + pos(RatSquare) + le16(uint16(Rat)) + "\x01"; }},
    {"look_at_an_item", 961, [](const Scene& s) { g_game.look(s.coins); },
     [](const Scene&) { return "\x8C" + pos(CoinsSquare) + le16(CoinsId) + "\x01"; }},
    {"use_opens_into_the_first_free_container", 760, [](const Scene& s) { g_game.use(s.coins); },
     [](const Scene&) {
         // The 1 is the stack position. The 0 is the container id to open under, the first free
         // one as none is open.
         return "\x82" + pos(CoinsSquare) + le16(CoinsId) + bytes({1, 0});
     }},
    {"open", 760, [](const Scene& s) { EXPECT_EQ(g_game.open(s.coins, nullptr), 0); },
     [](const Scene&) {
         return "\x82" + pos(CoinsSquare) + le16(CoinsId) + bytes({1, 0});
     }},
    {"use_with_a_creature", 760, [](const Scene& s) { g_game.useWith(s.coins, s.rat); },
     [](const Scene&) {
         return "\x83" + pos(CoinsSquare) + le16(CoinsId) + "\x01" + pos(RatSquare) + le16(uint16(Rat)) + "\x01";
     }},
    {"use_from_the_inventory", 760, [](const Scene&) { g_game.useInventoryItem(FlaskId); },
     [](const Scene&) {
         // Something used from the inventory has no place in a stack, so its stack position is 0.
         return "\x82" + pos(Inventory) + le16(FlaskId) + bytes({0, 0});
     }},
    {"no_inventory_use_of_an_id_without_an_item", 760, [](const Scene&) { g_game.useInventoryItem(999); }, nothing},
    {"no_inventory_use_of_id_0", 760, [](const Scene&) { g_game.useInventoryItem(0); }, nothing},
    {"inventory_use_on_a_creature", 760, [](const Scene& s) { g_game.useInventoryItemWith(FlaskId, s.rat); },
     [](const Scene&) { return "\x84" + pos(Inventory) + le16(FlaskId) + bytes({0}) + le32(Rat); }},
    {"inventory_use_on_an_item", 760, [](const Scene& s) { g_game.useInventoryItemWith(FlaskId, s.coins); },
     [](const Scene&) {
         return "\x83" + pos(Inventory) + le16(FlaskId) + bytes({0}) + pos(CoinsSquare) + le16(CoinsId) + "\x01";
     }},
    {"rotate", 760, [](const Scene& s) { g_game.rotate(s.coins); },
     [](const Scene&) { return "\x85" + pos(CoinsSquare) + le16(CoinsId) + "\x01"; }},
    {"equip_with_the_count", 760, [](const Scene& s) { g_game.equipItem(s.coins); },
     [](const Scene&) { return "\x77" + le16(CoinsId) + "\x07"; }},
    {"request_trade", 760, [](const Scene& s) { g_game.requestTrade(s.coins, s.rat); },
     [](const Scene&) { return "\x7D" + pos(CoinsSquare) + le16(CoinsId) + "\x01" + le32(Rat); }},
    {"move_to_the_parent_container", 760, [](const Scene& s) { g_game.moveToParentContainer(s.coins, 3); },
     [](const Scene&) {
         // The target keeps the column and row of the coins but has 254 for its floor, and the
         // count asked for ends the message.
         return "\x78" + pos(CoinsSquare) + le16(CoinsId) + "\x01" + pos(Position(101, 100, 254)) + le16(3);
     }},
    {"no_move_to_the_parent_of_none", 760, [](const Scene& s) { g_game.moveToParentContainer(s.coins, 0); }, nothing},
    {"turn_west", 760, [](const Scene&) { g_game.turn(Qrv::West); }, [](const Scene&) { return std::string("\x72"); }},
    {"no_diagonal_turn", 760, [](const Scene&) { g_game.turn(Qrv::NorthEast); }, nothing},
    {"stop", 760, [](const Scene&) { g_game.stop(); }, [](const Scene&) { return std::string("\x69"); }},
    {"private_talk", 760, [](const Scene&) { g_game.talkPrivate(Qrv::MessageMode(5), "Anna", "hi"); },
     [](const Scene&) { return "\x96" + modeByte(5) + str("Anna") + str("hi"); }},
    {"no_private_talk_to_nobody", 760, [](const Scene&) { g_game.talkPrivate(Qrv::MessageMode(5), "", "hi"); },
     nothing},
    {"say", 760, [](const Scene&) { g_game.talk("hi"); },
     [](const Scene&) { return "\x96" + modeByte(1) + str("hi"); }},
    {"no_empty_say", 760, [](const Scene&) { g_game.talk(""); }, nothing},
    {"nothing_of_no_thing", 760,
     [](const Scene& s) {
         // Missing things and missing targets alike are ignored, and open() reports the refusal as
         // -1.
         g_game.look(nullptr);
         g_game.use(nullptr);
         g_game.useWith(s.coins, nullptr);
         g_game.move(nullptr, CoinsSquare, 1);
         g_game.requestTrade(nullptr, s.rat);
         EXPECT_EQ(g_game.open(nullptr, nullptr), -1);
     },
     nothing},
};

class ThingAction : public GameActions, public testing::WithParamInterface<ThingActionCase>
{
};

TEST_P(ThingAction, SendsTheThingsSquareIdAndStackPosition)
{
    goOnline(GetParam().protocolVersion);
    Scene scene{creatureAt(RatSquare, "Rat", Rat), Item::create(CoinsId)};
    // The count that equipping sends along, the 7 at the end of its message.
    scene.coins->setCount(7);
    g_map.addThing(scene.coins, CoinsSquare, -1);
    GetParam().call(scene);
    const std::string body = GetParam().body(scene);
    // An empty body means that no message at all may arrive, not that an empty one does.
    EXPECT_EQ(sent(), body.empty() ? Bodies() : Bodies{body});
    EXPECT_EQ(newLogLines(), Lines());
}

INSTANTIATE_TEST_SUITE_P(Things, ThingAction, testing::ValuesIn(ThingActionCases), CaseByName());

TEST_F(GameActions, TheModesAreSentAndToldOnlyWhenTheyChange)
{
    goOnline();
    g_game.setFightMode(1);
    g_game.setFightMode(1);
    g_game.setSafeFight(false);
    g_game.setChaseMode(1);
    // Four calls but three messages, as the second fight mode equals the first. Each message
    // carries the modes together, so the changes add up from one to the next.
    EXPECT_EQ(sent(), (Bodies{bytes({160, 1, 0, 1}), bytes({160, 1, 0, 0}), bytes({160, 1, 1, 0})}));
    EXPECT_EQ(events(), (Lines{"onFightModeChange(1)", "onSafeFightChange(false)", "onChaseModeChange(1)"}));
    EXPECT_EQ(g_game.getFightMode(), 1);
    EXPECT_FALSE(g_game.isSafeFight());
}

TEST_F(GameActions, CancellingAttackAndFollowTellsBothChanges)
{
    goOnlineWithRat(962);
    g_game.follow(rat);
    sent();
    run("events = {}");
    g_game.cancelAttackAndFollow();
    EXPECT_FALSE(g_game.isFollowing());
    // One message ends both, without a separate cancel of the follow. Scripts still hear of the
    // lost creature first and of the cancel after it.
    EXPECT_EQ(sent(), Bodies{"\xBE"});
    EXPECT_EQ(events(), (Lines{"onFollowingCreatureChange(nil,Rat)", "onCancelAttackAndFollow()"}));
}

TEST_F(GameActions, ScriptsAreRefusedOutsideInputButNativeCodeIsNot)
{
    goOnlineWithRat();
    setGlobalObject("rat", rat);
    run("g_game.attack(rat) g_game.walk(1) g_game.talk('hi')");
    EXPECT_EQ(sent(), Bodies());
    // One line for each of the three refused calls. The same attack made natively afterwards goes
    // through.
    EXPECT_EQ(newLogLines().size(), 3u);
    g_game.attack(rat);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(GameActions, ADebugReportNeedsOnlyAProtocol)
{
    useVersion(760);
    ASSERT_TRUE(loginToPeer());
    ASSERT_TRUE(takeLoginPacket());
    // The login is done but processGameStart() has not run, so talking is still ignored, while the
    // report needs no running game.
    g_game.talk("hi");
    g_game.debugReport("a", "b", "c", "d");
    EXPECT_EQ(sent(), Bodies{"\xE8" + str("a") + str("b") + str("c") + str("d")});
}

TEST_F(GameActions, NothingIsSentOffline)
{
    goOnlineWithRat();
    g_game.processDisconnect();
    // Takes away whatever the disconnect or the setup sent, so that the final check covers the
    // calls below.
    sent();
    EXPECT_FALSE(g_game.walk(Qrv::East));
    g_game.attack(rat);
    g_game.talk("hello");
    g_game.autoWalk({Qrv::East});
    g_game.helperCastSpell("water heal");
    EXPECT_FALSE(g_game.autoTradeSend("wts"));
    EXPECT_EQ(g_game.open(Item::create(Bag), nullptr), -1);
    EXPECT_EQ(sent(), Bodies());
}

} // namespace
