/*
 * Logs in to a peer, feeds server messages straight to the protocol of that session, and checks
 * what follows: recorded events, state in g_game and its player, answers arriving at the peer, and
 * log lines. loginAt has to come before parse, which uses the protocol of the running login; it
 * also takes the login packet off the peer, so that a later receive sees an answer. Tables cover
 * plain messages, logins, GM actions and steps, while single tests follow the order of pending,
 * entering and starting a game. The step tests also drive the global clock, dispatcher and map.
 */
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/session/SessionFixture.h"
#include "game/world/Creature.h"
#include "game/world/Map.h"
#include "net/RsaTestKey.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The messages of the login and the session, read by the session's own protocol: what each
// reads, the event it ends in, and what it leaves in the session and its player.
namespace
{

class SessionMessages : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        installRsaTestKey();
    }

    // logging in at the version, with the login packet taken
    void loginAt(int version, const std::vector<int>& enable = {}, const std::vector<int>& disable = {})
    {
        useVersion(version);
        // The lists are applied after the version, so a case can depart from what the version
        // gives; a feature in both lists ends up off.
        for (const int feature : enable)
            g_game.enableFeature(feature);
        for (const int feature : disable)
            g_game.disableFeature(feature);
        // the packet at once, not on a challenge
        g_game.disableFeature(Qrv::GameLoginChallenge);
        ASSERT_TRUE(loginToPeer());
        // The peer must know whether packets carry a checksum before it reads the first one, and
        // that is settled only once the features are.
        m_peer.checksum = g_game.getFeature(Qrv::GameChecksum);
        ASSERT_TRUE(takeLoginPacket());
        m_setUpLines = logLines().size();
    }

    static void parse(const std::string& message) { g_game.getProtocolGame()->parseMessage(messageOf(message)); }

    std::vector<std::string> testLogLines()
    {
        const std::vector<std::string> lines = logLines();
        return std::vector<std::string>(lines.begin() + std::ptrdiff_t(m_setUpLines), lines.end());
    }

    std::size_t m_setUpLines = 0;
};

struct MessageCase {
    std::string name;
    int version;
    std::vector<int> enable;
    std::string message;
    std::vector<std::string> events;
};

std::ostream& operator<<(std::ostream& out, const MessageCase& c)
{
    return out << c.name;
}

std::string text(const std::string& value)
{
    return le16(uint16(value.size())) + value;
}

// the message's double record of hundredths
std::string hundredths(int64 value)
{
    // The value is shifted by 2147483647 to go unsigned: 85736 becomes 2147569383 and -479501
    // becomes 2147004146. The sum is made in 64 bits because a positive value would overflow a
    // signed 32-bit one.
    return bytes({2}) + le32(uint32(value + 2147483647));
}

// A death at 860 is the opcode alone and reports 100, while at 870 a byte follows and is reported
// as it is. The ping is opcode 30, or 29 when the swapping feature is on. Two messages in one
// buffer work only if the first is read exactly to its end.
const MessageCase MessageCases[] = {
    {"update_needed", 860, {}, bytes({17}) + text("sig"), {"onUpdateNeeded(sig)"}},
    {"login_error", 860, {}, bytes({20}) + text("No."), {"onLoginError(No.)"}},
    {"login_advice", 860, {}, bytes({21}) + text("Mind."), {"onLoginAdvice(Mind.)"}},
    {"login_wait", 860, {}, bytes({22}) + text("Wait.") + bytes({5}), {"onLoginWait(Wait.,5)"}},
    {"death_without_penalty", 860, {}, bytes({40}), {"onDeath(100)"}},
    {"death_with_penalty", 870, {}, bytes({40, 7}), {"onDeath(7)"}},
    {"server_ping", 860, {}, bytes({30}), {"onPing()"}},
    {"server_ping_swapped", 860, {Qrv::GamePingOpcodesSwapped}, bytes({29}), {"onPing()"}},
    {"messages_in_a_row",
     860,
     {},
     bytes({21}) + text("a") + bytes({21}) + text("b"),
     {"onLoginAdvice(a)", "onLoginAdvice(b)"}},
};

class SessionMessage : public SessionMessages, public testing::WithParamInterface<MessageCase>
{
};

TEST_P(SessionMessage, IsReadWholeAndRaisesItsEvent)
{
    const MessageCase& c = GetParam();
    loginAt(c.version, c.enable);
    parse(c.message);
    EXPECT_EQ(events(), c.events);
    EXPECT_EQ(testLogLines(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Messages, SessionMessage, testing::ValuesIn(MessageCases), CaseByName());

TEST_F(SessionMessages, TheServersPingIsAnswered)
{
    loginAt(860);
    parse(bytes({30}));
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({30})));
}

TEST_F(SessionMessages, DeathForbidsActions)
{
    loginAt(860);
    g_game.processGameStart();
    ASSERT_TRUE(g_game.canPerformGameAction());
    parse(bytes({40}));
    EXPECT_TRUE(g_game.isDead());
    EXPECT_FALSE(g_game.canPerformGameAction());
}

struct LoginCase {
    std::string name;
    int version;
    std::vector<int> disable;
    std::string message;
    int beat;
    bool canReportBugs;
};

std::ostream& operator<<(std::ostream& out, const LoginCase& c)
{
    return out << c.name;
}

// The second row uses opcode 10 as a full login, since 860 runs without the pending game; at 1000
// the same opcode stands alone and means pending. The third switches the pending game off at 1000,
// and its three doubles put 15 bytes between the beat and the bug flag.
const LoginCase LoginCases[] = {
    {"login_23", 860, {}, bytes({23}) + le32(0x10000001) + le16(40) + bytes({1}), 40, true},
    {"login_10_without_the_pending_game", 860, {}, bytes({10}) + le32(0x10000001) + le16(40) + bytes({0}), 40, false},
    // with the speed formula, three doubles before the flag
    {"login_with_the_speed_formula",
     1000,
     {Qrv::GameLoginPending},
     bytes({23}) + le32(0x10000001) + le16(20) + hundredths(85736) + hundredths(26129) + hundredths(-479501) +
         bytes({1}),
     20,
     true},
};

class LoginMessage : public SessionMessages, public testing::WithParamInterface<LoginCase>
{
};

TEST_P(LoginMessage, GivesThePlayerItsIdAndTheSessionItsBeat)
{
    const LoginCase& c = GetParam();
    loginAt(c.version, {}, c.disable);
    parse(c.message);
    EXPECT_EQ(events(), std::vector<std::string>{"onLogin()"});
    EXPECT_EQ(g_game.getLocalPlayer()->getId(), 0x10000001u);
    EXPECT_EQ(g_game.getServerBeat(), c.beat);
    EXPECT_EQ(g_game.canReportBugs(), c.canReportBugs);
    EXPECT_FALSE(g_game.isOnline());
    EXPECT_EQ(testLogLines(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Logins, LoginMessage, testing::ValuesIn(LoginCases), CaseByName());

TEST_F(SessionMessages, ABeatOfZeroIsTakenAsTheDefault)
{
    loginAt(860);
    parse(bytes({23}) + le32(1) + le16(0) + bytes({0}));
    EXPECT_EQ(g_game.getServerBeat(), 50);
    EXPECT_EQ(testLogLines(), std::vector<std::string>{"ERROR: invalid server beat 0, using 50"});
}

TEST_F(SessionMessages, ThePendingGameIsAnsweredAndTheEnterGameStartsIt)
{
    loginAt(1000);
    parse(bytes({10}));
    EXPECT_TRUE(g_game.getLocalPlayer()->isPending());
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({15})));
    EXPECT_FALSE(g_game.isOnline());

    // Entering ends the pending state and starts the game, with onEnterGame raised before
    // onGameStart. The second 15 below raises onEnterGame again but no second start.
    parse(bytes({15}));
    EXPECT_FALSE(g_game.getLocalPlayer()->isPending());
    EXPECT_TRUE(g_game.isOnline());
    // at 1000 the PvP mode goes with the others
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({160, 2, 0, 1, 0})));
    parse(bytes({15}));
    EXPECT_EQ(events(),
              (std::vector<std::string>{"onPendingGame()", "onEnterGame()", "onGameStart()", "onEnterGame()"}));
}

TEST_F(SessionMessages, TheFirstGameOpcodeStartsTheGameOnceBeforeItIsRead)
{
    loginAt(860);
    const ProtocolGamePtr protocol = exposeProtocol();
    // The script handler claims opcode 160 by returning true and lets 15 through, which then
    // raises onEnterGame. It records whether the game is online at each offer, so the expected
    // true shows that the start came before the first opcode was handed out.
    run("function protocol:onOpcode(opcode, msg) record('offered', opcode, g_game.isOnline()) return opcode == 160 "
        "end "
        "function g_game.onGameStart() record('onGameStart', g_game.checkBotProtection()) end");
    parse(bytes({160, 160}));
    parse(bytes({15}));
    EXPECT_EQ(events(), (std::vector<std::string>{"onGameStart(true)", "offered(160,true)", "offered(160,true)",
                                                  "offered(15,true)", "onEnterGame()"}));
    // At 860 the modes take three bytes after the opcode, and one packet for three opcodes shows a
    // single start.
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({160, 2, 0, 1})));
    EXPECT_TRUE(m_peer.quiet());
}

struct GMActionsCase {
    std::string name;
    int version;
    std::size_t count;
};

std::ostream& operator<<(std::ostream& out, const GMActionsCase& c)
{
    return out << c.name;
}

const GMActionsCase GMActionsCases[] = {
    {"v839", 839, 32},
    {"v845", 845, 23},
    {"v850", 850, 20},
};

class GMActionsMessage : public SessionMessages, public testing::WithParamInterface<GMActionsCase>
{
};

TEST_P(GMActionsMessage, HoldsAsManyBytesAsTheVersionSends)
{
    const GMActionsCase& c = GetParam();
    loginAt(c.version);
    // The values count up from 1, so the last equals the count. At 845 one byte read too few would
    // leave 23 to be taken as an opcode, and one too many would swallow the 21 of the advice.
    std::string message = bytes({11});
    for (std::size_t i = 1; i <= c.count; ++i)
        message += char(i);
    // the message after them is read from its own first byte
    parse(message + bytes({21}) + text("next"));
    const std::vector<uint8> actions = g_game.getGMActions();
    ASSERT_EQ(actions.size(), c.count);
    EXPECT_EQ(actions.front(), 1);
    EXPECT_EQ(actions.back(), c.count);
    EXPECT_TRUE(g_game.isGM());
    EXPECT_EQ(events(), std::vector<std::string>{"onLoginAdvice(next)"});
    EXPECT_EQ(testLogLines(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Versions, GMActionsMessage, testing::ValuesIn(GMActionsCases), CaseByName());

struct StepCase {
    std::string name;
    int beat;
    int speed;
    // a step of no duration ends as it starts
    bool lasts;
};

std::ostream& operator<<(std::ostream& out, const StepCase& c)
{
    return out << c.name;
}

// A beat of 0 reaches the step as the default of 50, and a speed of 0 gives a step that is over at
// once.
const StepCase StepCases[] = {
    {"beat_0", 0, 220, true},
    {"beat_20", 20, 220, true},
    {"speed_0", 50, 0, false},
};

class SessionStep : public SessionMessages, public testing::WithParamInterface<StepCase>
{
protected:
    void TearDown() override
    {
        // a finished step leaves its foot's rest on the dispatcher, which holds the creature
        for (int i = 1; i <= 10; ++i) {
            // Ten rounds of one second each, in microseconds, also let timers set during an
            // earlier round come due.
            g_clock.update(g_clock.micros() + int64(1000) * 1000);
            g_dispatcher.poll();
        }
        g_map.terminate();
        // and its disappearance from the map runs there too
        g_dispatcher.poll();
        SessionMessages::TearDown();
    }

    // An unknown creature's record at 860 without emblems, marks and icons: health 80, east,
    // look type 1, light 0, the speed, no skull, shield, vocation emblem or aura, passable.
    static std::string creatureRecord(uint32 id, int speed)
    {
        // The fields must match the features that the test turns off, or everything after the
        // first difference shifts. A speed of 220 goes as DC 00.
        return le16(97) + le32(0) + le32(id) + text("Rat") + bytes({80, 1}) + le16(1) + bytes({0, 0, 0, 0, 0}) +
               bytes({0, 0}) + le16(uint16(speed)) + bytes({0, 0, 0, 0, 0});
    }
};

TEST_P(SessionStep, StartedByTheWorldFinishesUnderTheServersBeat)
{
    const StepCase& c = GetParam();
    loginAt(860, {}, {Qrv::GameCreatureEmblems, Qrv::GameThingMarks, Qrv::GameCreatureIcons});
    parse(bytes({23}) + le32(0x10000001) + le16(uint16(c.beat)) + bytes({0}));
    const CreaturePtr creature =
        g_game.getProtocolGame()->getCreature(messageOf(creatureRecord(0x40000001, c.speed)), 0);
    ASSERT_TRUE(creature);
    ASSERT_EQ(creature->getSpeed(), c.speed);

    const Position from(100, 100, 7), to(101, 100, 7);
    for (const Position& pos : {from, to})
        g_map.addThing(Item::create(Ground), pos, -1);
    // The creature stands on the target tile before walk is called, as after a move the map has
    // already made.
    g_map.addThing(creature, to, -1);
    // Zero is set before the step starts, so the loop's times count from its beginning.
    g_clock.update(0);
    creature->walk(from, to);
    EXPECT_EQ(creature->isWalking(), c.lasts);
    // Time goes on in 10 ms slices, given to the clock in microseconds. The bound of 3000 ms turns
    // a step that never ends into a failed check instead of an endless loop.
    for (int64 ms = 10; ms <= 3000 && creature->isWalking(); ms += 10) {
        g_clock.update(ms * 1000);
        g_dispatcher.poll();
    }
    EXPECT_FALSE(creature->isWalking());
}

INSTANTIATE_TEST_SUITE_P(Steps, SessionStep, testing::ValuesIn(StepCases), CaseByName());

} // namespace
