/*
 * Plays the Discord side of the local socket against a DiscordPresence client and compares the
 * frames it writes byte for byte. Client and peer share one thread: the client acts when update()
 * or clear() is called, so a test calls it, then looks at what the peer received. The usual path
 * is update, accept, handshake, READY from the peer, update, first activity, and connect() and
 * connectReady() stop at the two stages of it. Sockets live in a scratch directory that
 * XDG_RUNTIME_DIR points to, and time moves only when a test advances it.
 */
#include "presence/DiscordPresence.h"

#include "presence/PresencePeer.h"
#include "presence/PresenceSettings.h"
#include "presence/PresenceText.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SimulatedTime.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Frames = std::vector<PeerFrame>;

const std::string Ready = R"({"cmd":"DISPATCH","data":{"v":1,"config":{}},"evt":"READY","nonce":null})";
const std::string Rejected = R"({"cmd":"SET_ACTIVITY","data":{"code":4000,"message":"bad"},"evt":"ERROR","nonce":"1"})";
const std::string TimeoutWarning = "WARNING: Discord Rich Presence: READY timeout.";
const std::string RejectedWarning = "WARNING: Discord Rich Presence: SET_ACTIVITY rejected.";

const std::string Name = "Ana";
constexpr int Level = 8;
constexpr int Start = 1700000000;

// The client runs in this very process, so the id it has to send is our own.
const std::string Pid = std::to_string(::getpid());

// Opcode 0 carries the handshake and opcode 1 the commands and their answers. Frames are compared
// as text, so the order of the JSON fields and the absence of spaces count.
PeerFrame handshake()
{
    return {0, R"({"v":1,"client_id":")" + std::string(PresenceSettings::ApplicationId) + R"("})"};
}

// The activity is spliced in as JSON, not as a string: passing "null" gives the command that takes
// the activity away. The nonce is a number here but goes out in quotes.
PeerFrame command(const std::string& activity, uint32 nonce)
{
    return {1, R"({"cmd":"SET_ACTIVITY","args":{"pid":)" + Pid + R"(,"activity":)" + activity + R"(},"nonce":")" +
                   std::to_string(nonce) + R"("})"};
}

// The cases of the tables go by their names.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// GoogleTest finds this overload by argument-dependent lookup and prints a case by its name
// instead of dumping its bytes. The constraint limits it to types that have one.
template <typename Case>
requires requires(const Case& c)
{
    c.name;
}
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Comes from the same function as most expected activities, so those tests check when an activity
// is sent. The wording itself is spelled out by hand in ActivityGoesOutByteExactOnceReady.
const std::string DefaultActivity = presence::activityText(Name, Level, Start);

// a directory as the session makes $XDG_RUNTIME_DIR: only its user may enter
std::string privateDirectory(const std::string& path)
{
    // create_directory returns false when the directory already exists, which counts as a failure
    // too. The chmod is needed because the mode of a new directory depends on the umask and
    // usually lets others in.
    if (!std::filesystem::create_directory(path) || ::chmod(path.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make " + path);
    return path;
}

// A private runtime directory as $XDG_RUNTIME_DIR, driven time, the log, and the client.
class PresenceRuntime : public testing::Test
{
protected:
    std::string socketPath(int i) const { return runtimeDir + "/discord-ipc-" + std::to_string(i); }
    // The simulated clock counts in microseconds, and the fixture starts it at one second.
    void advanceMs(int64 ms) { time.advance(ms * 1000); }
    void update() { presence.update(Name, Level, Start); }

    // The order of the members matters: the directory has to exist before the variable names it,
    // and the client comes last, so that it is built with the environment, time and log in place
    // and is destroyed before them.
    ScratchDir dir;
    // a directory inside the scratch one, so that cases can put things beside it
    const std::string runtimeDir = privateDirectory(dir / "run");
    ScopedEnv env{"XDG_RUNTIME_DIR", runtimeDir.c_str()};
    SimulatedTime time{1000 * 1000};
    LogCapture log;
    DiscordPresence presence;
};

// ... with the peer listening at socket 0.
class Presence : public PresenceRuntime
{
protected:
    // The client connected; the peer holds its handshake.
    std::unique_ptr<PeerConnection> connect()
    {
        // One update both connects and writes the handshake. The connection waits in the
        // listener's backlog, so accepting it afterwards is enough.
        update();
        std::unique_ptr<PeerConnection> peer = listener.accept();
        // Throws because the fatal ASSERT macros need a function returning void; the exception
        // ends the test just as well.
        if (!peer) throw std::runtime_error("the client did not connect");
        EXPECT_EQ(peer->frames(), Frames{handshake()});
        return peer;
    }
    // ... the peer said READY, and the client sent its first activity.
    std::unique_ptr<PeerConnection> connectReady(uint32 nonce = 1)
    {
        std::unique_ptr<PeerConnection> peer = connect();
        peer->sendFrame(1, Ready);
        // The same call reads READY and sends the activity. The nonce is a parameter because the
        // client's count goes on over reconnections.
        update();
        EXPECT_EQ(peer->frames(), Frames{command(DefaultActivity, nonce)});
        return peer;
    }

    // Built after the client and destroyed before it. That works because the client looks for a
    // socket during update(), not on construction.
    PeerListener listener{socketPath(0)};
};

TEST_F(Presence, HandshakeNamesTheApplicationOnce)
{
    update();
    const std::unique_ptr<PeerConnection> peer = listener.accept();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->frames(), Frames{handshake()});
    update();
    EXPECT_TRUE(peer->frames().empty());
    EXPECT_FALSE(peer->closedByClient());
    // A second update on a live connection neither repeats the handshake nor opens another
    // connection.
    EXPECT_FALSE(listener.accept());
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(Presence, ActivityGoesOutByteExactOnceReady)
{
    // A two-byte UTF-8 letter, a quote, a backslash and a tab. The letter must pass unchanged, the
    // quote and the backslash are escaped, and the tab is dropped.
    const std::string name = "Z\xC3\xA9 \"Lobo\\\tMau";
    const std::unique_ptr<PeerConnection> peer = connect();
    presence.update(name, 42, 1700000000);
    EXPECT_TRUE(peer->frames().empty());

    peer->sendFrame(1, Ready);
    presence.update(name, 42, 1700000000);
    // The UTF-8 bytes stand outside the raw strings, where escapes such as \xC3 would not be
    // translated.
    const std::string activity = R"({"details":"Z)"
                                 "\xC3\xA9"
                                 R"( \"Lobo\\Mau","state":"Level: 42","timestamps":{"start":1700000000},)"
                                 R"("assets":{"large_image":")" +
                                 std::string(PresenceSettings::LargeImageKey) + R"(","large_text":")" +
                                 std::string(PresenceSettings::LargeImageText) +
                                 R"("},"buttons":[{"label":"Acesse Site","url":")" +
                                 std::string(PresenceSettings::SiteUrl) + R"("},{"label":"Entrar no Discord","url":")" +
                                 std::string(PresenceSettings::InviteUrl) + R"("}]})";
    const PeerFrame expected = {1, R"({"cmd":"SET_ACTIVITY","args":{"pid":)" + Pid + R"(,"activity":)" + activity +
                                       R"(},"nonce":"1"})"};
    EXPECT_EQ(peer->frames(), Frames{expected});
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(Presence, ActivityIsSentWhenItChangesAndNoncesCountOverTheRun)
{
    const std::unique_ptr<PeerConnection> peer = connectReady();
    update();
    update();
    EXPECT_TRUE(peer->frames().empty());

    presence.update(Name, Level + 1, Start);
    EXPECT_EQ(peer->frames(), Frames{command(presence::activityText(Name, Level + 1, Start), 2)});
    // Going back to the first activity sends it again: the comparison is with the last one sent,
    // not with those before it.
    update();
    EXPECT_EQ(peer->frames(), Frames{command(DefaultActivity, 3)});

    // a new connection forgets what was sent; the count goes on
    presence.clear();
    EXPECT_EQ(peer->frames(), Frames{command("null", 4)});
    EXPECT_TRUE(peer->closedByClient());
    connectReady(5);
}

// chunks and answers run in parallel and need the same length, as the test indexes both with one
// counter. An empty Frames means the client writes nothing after that chunk.
struct BytesCase {
    const char* name;
    // sent one after another, each followed by one call of the client
    std::vector<std::string> chunks;
    // what the client wrote after each chunk
    std::vector<Frames> answers;
    bool closes = false;
};

// A frame is an 8-byte header and its payload, so this one has 12 bytes. The split cases cut it
// into 11 + 1 and 5 + 7.
const std::string Ping = frameBytes(3, "ping");

// Opcode 3 is answered by opcode 4 with the same payload, and opcode 2 closes as soon as its
// header is in, leaving later frames unanswered. A payload length of 65536 is accepted and waited
// for; 65537 closes on the header alone, whatever the opcode. READY counts only in quotes. Its
// split case cuts after size + 7 bytes, which is the 8-byte header and all but the last byte of
// the payload.
const BytesCase BytesCases[] = {
    {"TwoPingsInOneRead", {frameBytes(3, "a") + frameBytes(3, "bb")}, {{{4, "a"}, {4, "bb"}}}},
    {"EmptyPing", {frameBytes(3, "")}, {{{4, ""}}}},
    {"PingSplitAtItsLastByte", {Ping.substr(0, Ping.size() - 1), Ping.substr(Ping.size() - 1)}, {{}, {{4, "ping"}}}},
    {"PingSplitInItsHeader", {Ping.substr(0, 5), Ping.substr(5)}, {{}, {{4, "ping"}}}},
    {"OtherOpcodesAreSkipped",
     {frameBytes(7, "seven") + frameBytes(0, "hello") + frameBytes(4, "pong") + frameBytes(1, "{}") + Ping},
     {{{4, "ping"}}}},
    // the activity goes out in the call whose poll sees READY, after the answers of that poll
    {"ReadyAndPingInOneRead", {frameBytes(1, Ready) + Ping}, {{{4, "ping"}, command(DefaultActivity, 1)}}},
    {"ReadySplitAtItsLastByte",
     {frameBytes(1, Ready).substr(0, Ready.size() + 7), Ready.substr(Ready.size() - 1)},
     {{}, {command(DefaultActivity, 1)}}},
    {"ReadyUnquotedIsNoReady", {frameBytes(1, R"({"evt":READY})"), Ping}, {{}, {{4, "ping"}}}},
    {"LongestHeaderWaitsForItsPayload", {headerBytes(1, 65536)}, {{}}},
    {"CloseHeader", {headerBytes(2, 0)}, {{}}, true},
    {"CloseHeaderBeforeItsPayload", {headerBytes(2, 50)}, {{}}, true},
    {"PingThenClose", {Ping + frameBytes(2, "{}") + Ping}, {{{4, "ping"}}}, true},
    {"HeaderOneByteTooLong", {headerBytes(1, 65537)}, {{}}, true},
    {"HeaderOfAHugePing", {headerBytes(3, 0xFFFFFFFF)}, {{}}, true},
    {"TooLongAfterAPing", {Ping + headerBytes(5, 65537)}, {{{4, "ping"}}}, true},
};

class PeerBytes : public Presence, public testing::WithParamInterface<BytesCase>
{
};

TEST_P(PeerBytes, AreAnsweredFrameByFrame)
{
    const BytesCase& c = GetParam();
    const std::unique_ptr<PeerConnection> peer = connect();
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
        peer->send(c.chunks[i]);
        update();
        EXPECT_EQ(peer->frames(), c.answers[i]) << "after chunk " << i;
    }
    EXPECT_EQ(peer->closedByClient(), c.closes);
    // Nothing may remain of a half-written frame, also when the client closed the connection.
    EXPECT_EQ(peer->pendingBytes(), 0u);
    // a closed connection is searched for again at the next call
    update();
    EXPECT_EQ(listener.accept() != nullptr, c.closes);
    EXPECT_TRUE(log.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerBytes, testing::ValuesIn(BytesCases), caseName<BytesCase>);

TEST_F(Presence, LongestFrameIsReadAFewKilobytesAPoll)
{
    const std::unique_ptr<PeerConnection> peer = connect();
    const std::string payload(65536, 'p');
    peer->sendFrame(3, payload);
    // 65544 bytes at most 4096 a poll: whole at the 17th
    for (int call = 1; call < 17; ++call) {
        update();
        ASSERT_TRUE(peer->frames().empty()) << "call " << call;
    }
    update();
    EXPECT_EQ(peer->frames(), (Frames{{4, payload}}));
    EXPECT_FALSE(peer->closedByClient());
}

struct AnswerCase {
    const char* name;
    std::string payload;
    bool rejects;
};

// A warning takes both "SET_ACTIVITY" and "ERROR", in quotes. With one of them missing or unquoted
// the answer is passed over in silence.
const AnswerCase AnswerCases[] = {
    {"Rejection", Rejected, true},
    // READY once ready is an answer like any other
    {"RejectionSayingReady", R"({"cmd":"SET_ACTIVITY","evt":"ERROR","data":{"message":"READY"}})", true},
    {"Success", R"({"cmd":"SET_ACTIVITY","data":{},"evt":null,"nonce":"1"})", false},
    {"ErrorOfAnotherCommand", R"({"cmd":"SUBSCRIBE","evt":"ERROR"})", false},
    {"UnquotedMarkers", R"({"cmd":SET_ACTIVITY,"evt":ERROR})", false},
};

class PeerAnswer : public Presence, public testing::WithParamInterface<AnswerCase>
{
};

TEST_P(PeerAnswer, WarnsOnlyOfARejectedActivity)
{
    const std::unique_ptr<PeerConnection> peer = connectReady();
    peer->sendFrame(1, GetParam().payload);
    update();
    EXPECT_EQ(log.texts(), GetParam().rejects ? std::vector<std::string>{RejectedWarning} : std::vector<std::string>{});
    // the connection stays, and the activity is not retried until it changes
    EXPECT_TRUE(peer->frames().empty());
    EXPECT_FALSE(peer->closedByClient());
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerAnswer, testing::ValuesIn(AnswerCases), caseName<AnswerCase>);

TEST_F(Presence, ReadyThatSaysErrorMakesReadyWithoutAWarning)
{
    const std::unique_ptr<PeerConnection> peer = connect();
    // READY is looked for anywhere in the payload, here as the value of data. While the client
    // still waits for it, that outweighs the error, which would bring a warning once the client is
    // ready.
    peer->sendFrame(1, R"({"cmd":"SET_ACTIVITY","evt":"ERROR","data":"READY"})");
    update();
    EXPECT_EQ(peer->frames(), Frames{command(DefaultActivity, 1)});
    EXPECT_TRUE(log.texts().empty());
}

struct TimeoutCase {
    const char* name;
    // the tick at the handshake, in ms
    int64 handshakeMs;
};

// The cases sit around the point where a 32-bit count of milliseconds starts over. With the
// handshake 7000 ms before it, the count stands at 8000 when 15000 ms have passed, and the
// difference must still come out as 15000. At the wrap itself the count is 0, which has to work as
// a start time like any other.
const TimeoutCase TimeoutCases[] = {
    {"Early", 1000},
    {"AcrossTheWrap", (int64(1) << 32) - 7000},
    {"LastTickBeforeTheWrap", (int64(1) << 32) - 1},
    {"AtTheWrap", int64(1) << 32},
};

class ReadyTimeout : public Presence, public testing::WithParamInterface<TimeoutCase>
{
};

TEST_P(ReadyTimeout, DropsAConnectionAfter14999Ms)
{
    // advance() takes a distance, so the time already on the clock is subtracted; for the first
    // case that leaves 0.
    time.advance(GetParam().handshakeMs * 1000 - time.now());
    const std::unique_ptr<PeerConnection> peer = connect();
    advanceMs(14999);
    update();
    EXPECT_FALSE(peer->closedByClient());
    EXPECT_TRUE(log.texts().empty());

    // At 15000 ms the same update that notices the timeout closes the connection, without writing
    // a farewell frame.
    advanceMs(1);
    update();
    EXPECT_TRUE(peer->closedByClient());
    EXPECT_TRUE(peer->frames().empty());
    EXPECT_EQ(log.texts(), std::vector<std::string>{TimeoutWarning});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadyTimeout, testing::ValuesIn(TimeoutCases), caseName<TimeoutCase>);

TEST_F(Presence, ReadyPeerHasNoTimeout)
{
    const std::unique_ptr<PeerConnection> peer = connectReady();
    // Four times the limit, so a timer still running from the handshake would show.
    advanceMs(60000);
    update();
    EXPECT_FALSE(peer->closedByClient());
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(Presence, ClearWhileClosedDoesNothing)
{
    presence.clear();
    EXPECT_FALSE(listener.accept());
    EXPECT_TRUE(log.texts().empty());
    // Expects nonce 1, so clearing without a connection has not used up a number.
    connectReady();
}

TEST_F(Presence, ClearBeforeReadyClosesWithoutWriting)
{
    const std::unique_ptr<PeerConnection> peer = connect();
    presence.clear();
    EXPECT_TRUE(peer->closedByClient());
    // No command was sent on this connection, so the next one starts with nonce 1 as well.
    EXPECT_EQ(peer->pendingBytes(), 0u);
    // the next call searches again, and a fresh READY is awaited
    connectReady();
}

TEST_F(Presence, ClearWhenReadyTellsOfNoActivityThenCloses)
{
    const std::unique_ptr<PeerConnection> peer = connectReady();
    presence.clear();
    // What was written before the close stays readable for the peer, so the last command can be
    // checked after the client is gone.
    EXPECT_EQ(peer->frames(), Frames{command("null", 2)});
    EXPECT_TRUE(peer->closedByClient());
}

TEST_F(Presence, PeerThatNeverReadsIsDroppedInsteadOfWaitedFor)
{
    const std::unique_ptr<PeerConnection> peer = connectReady();
    Frames sent;
    std::unique_ptr<PeerConnection> again;
    // every call sends a new activity of about 100 kB, larger than the socket takes in one piece,
    // until its buffer is full
    for (uint32 call = 0; call < 200 && !again; ++call) {
        // The call number makes each name different; an unchanged activity would not be sent.
        const std::string name = std::string(100000, 'x') + std::to_string(call);
        presence.update(name, Level, Start);
        sent.push_back(command(presence::activityText(name, Level, Start), 2 + call));
        // A second connection is the sign that the client dropped the first: the call that fails
        // closes it, and the call after that searches again.
        again = listener.accept();
    }
    ASSERT_TRUE(again);
    EXPECT_EQ(again->frames(), Frames{handshake()});
    // whole commands up to the one that did not fit, of which a part at most; nothing after it
    // (the last call connected anew)
    const Frames received = peer->frames();
    // If three commands fit, the fourth is cut off and the fifth call only reconnects: five are
    // recorded in sent and three received, hence the 2.
    ASSERT_EQ(received.size() + 2, sent.size());
    EXPECT_TRUE(std::equal(received.begin(), received.end(), sent.begin()));
    // The remainder is less than one whole frame: the 8-byte header and the payload of the command
    // that did not fit.
    EXPECT_LT(peer->pendingBytes(), 8 + sent[received.size()].payload.size());
    EXPECT_TRUE(peer->closedByClient());
}

TEST_F(Presence, PeerThatHangsUpIsLeftAndSearchedForAgain)
{
    std::unique_ptr<PeerConnection> peer = connectReady();
    peer.reset();
    // This call notices the hang-up and closes, but does not search yet. The next one does, and
    // its command has nonce 2 because the first connection used 1.
    update();
    EXPECT_FALSE(listener.accept());
    connectReady(2);
}

struct SearchCase {
    const char* name;
    std::vector<int> listening;
    // bound, but not accepting
    std::vector<int> refusing;
    std::vector<int> files;
    // the socket the client connects to, or -1
    int expected;
};

// Sockets 0 to 9 are tried in order of their numbers, so 2 wins over 4 and 7 however they were
// created, and 10 is out of range. A plain file or a socket that refuses is stepped over.
const SearchCase SearchCases[] = {
    {"FirstOfTwo", {0, 1}, {}, {}, 0}, {"LowestOfSeveral", {4, 2, 7}, {}, {}, 2},
    {"Ninth", {9}, {}, {}, 9},         {"TenthIsNotTried", {10}, {}, {}, -1},
    {"PastAFile", {1}, {}, {0}, 1},    {"PastRefusingSockets", {2}, {0, 1}, {}, 2},
    {"Nothing", {}, {}, {}, -1},
};

class PeerSearch : public PresenceRuntime, public testing::WithParamInterface<SearchCase>
{
};

TEST_P(PeerSearch, TakesTheFirstSocketThatAccepts)
{
    const SearchCase& c = GetParam();
    std::vector<std::pair<int, std::unique_ptr<PeerListener>>> listeners;
    for (int i : c.listening)
        listeners.emplace_back(i, std::make_unique<PeerListener>(socketPath(i)));
    // The refusing sockets are kept here so that they stay bound while the client searches.
    std::vector<std::unique_ptr<PeerListener>> refusing;
    for (int i : c.refusing)
        refusing.push_back(std::make_unique<PeerListener>(socketPath(i), false));
    for (int i : c.files)
        dir.write("run/discord-ipc-" + std::to_string(i), "not a socket");

    update();
    for (const auto& [i, listener] : listeners) {
        const std::unique_ptr<PeerConnection> peer = listener->accept();
        // Listeners other than the expected one must stay without a connection, which also shows
        // that the search stops at the first success. With -1 none of them may have one.
        EXPECT_EQ(peer != nullptr, i == c.expected) << "socket " << i;
        if (peer) {
            EXPECT_EQ(peer->frames(), Frames{handshake()});
        }
    }
    EXPECT_TRUE(log.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerSearch, testing::ValuesIn(SearchCases), caseName<SearchCase>);

TEST_F(Presence, RuntimeDirectoryIsReadAtEverySearch)
{
    {
        // Hides the variable for this block alone. The same client connects afterwards, so it
        // cannot have kept the value from an earlier look.
        const ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
        update();
        EXPECT_FALSE(listener.accept());
    }
    connect();
}

struct DirectoryCase {
    // The function runs when the peer is already listening in the directory, so a refusal comes
    // from the path or its permissions and not from a missing socket, except where the case names
    // a new directory.
    const char* name;
    // what $XDG_RUNTIME_DIR becomes, made from the directory where the peer listens; unset when none
    std::optional<std::string> (*value)(const std::string& directory);
    bool connects;
    bool needsRoot = false;
};

std::optional<std::string> withMode(const std::string& directory, mode_t mode)
{
    if (::chmod(directory.c_str(), mode) != 0) throw std::runtime_error("chmod failed");
    return directory;
}

// The lambdas become plain function pointers, which requires the exact return type; those that
// return a string therefore spell out the optional. Modes 0755, 0750 and 0701 each give the group
// or others some access, and a single execute bit for others is enough to be refused.
const DirectoryCase DirectoryCases[] = {
    {"Private", [](const std::string& d) -> std::optional<std::string> { return d; }, true},
    {"ThroughASymlink",
     [](const std::string& d) -> std::optional<std::string> {
         // The link stands beside the directory, inside the scratch one, and leads to a private
         // directory, so it is accepted.
         std::filesystem::create_directory_symlink(d, d + "-link");
         return d + "-link";
     },
     true},
    {"Unset", [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, false},
    {"Empty", [](const std::string&) -> std::optional<std::string> { return ""; }, false},
    {"Relative",
     [](const std::string& d) -> std::optional<std::string> {
         // Names the very directory that is accepted when written as an absolute path, so being
         // relative is the sole reason to refuse it.
         return std::filesystem::relative(d, std::filesystem::current_path()).string();
     },
     false},
    {"OpenToAll", [](const std::string& d) { return withMode(d, 0755); }, false},
    {"OpenToTheGroup", [](const std::string& d) { return withMode(d, 0750); }, false},
    {"EnterableByOthers", [](const std::string& d) { return withMode(d, 0701); }, false},
    // an address the socket type cannot hold is no place to connect to, not an overflow
    {"TooLongForAnAddress",
     [](const std::string& d) -> std::optional<std::string> {
         // The name and "/discord-ipc-0" alone take 115 characters, more than the 108 bytes a Unix
         // socket address has for its path on Linux.
         return privateDirectory(d + "/" + std::string(100, 'd'));
     },
     false},
    {"OfAnotherUser",
     [](const std::string& d) -> std::optional<std::string> {
         // The mode stays 0700, so the owner is the one thing that differs from the accepted case.
         if (::chown(d.c_str(), 65534, 65534) != 0) throw std::runtime_error("chown failed");
         return d;
     },
     false, true},
};

class RuntimeDirectory : public Presence, public testing::WithParamInterface<DirectoryCase>
{
};

TEST_P(RuntimeDirectory, IsUsedOnlyWhenPrivateToThisUser)
{
    // Changing a directory's owner takes root, so for other users this case is skipped rather than
    // failed.
    if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a directory away";
    const std::optional<std::string> value = GetParam().value(runtimeDir);
    const ScopedEnv set("XDG_RUNTIME_DIR", value ? value->c_str() : nullptr);
    update();
    const std::unique_ptr<PeerConnection> peer = listener.accept();
    EXPECT_EQ(peer != nullptr, GetParam().connects);
    if (peer) {
        EXPECT_EQ(peer->frames(), Frames{handshake()});
    }
    EXPECT_TRUE(log.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RuntimeDirectory, testing::ValuesIn(DirectoryCases), caseName<DirectoryCase>);

// The listener at socket 0 is put to listening by a child process running as another user, so
// that the peer's credentials are that user's.
TEST_F(PresenceRuntime, PeerOfAnotherUserIsLeftBeforeTheHandshake)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can listen as another user";
    // Bound but not yet listening, at the number the client tries first. The usable socket has the
    // next number.
    PeerListener foreign(socketPath(0), false);
    PeerListener ours(socketPath(1));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after giving up root the process may no longer change it.
        // Linux records the credentials a connecting client sees when listen() is called, so it is
        // the child that has to call it. The child leaves through _exit, which keeps it from
        // running the test's cleanup on its copy.
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::getuid() == 65534;
        ::_exit(dropped && ::listen(foreign.fd(), 8) == 0 ? 0 : 1);
    }
    int status = 0;
    // Waiting makes sure the socket listens before the client searches. It goes on listening after
    // the child has ended, because this process holds the same socket open.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    update();
    // The connection itself succeeds, as the peer's user can be asked for only then. The client
    // closes it without a byte written and goes on to socket 1 within the same update.
    const std::unique_ptr<PeerConnection> stranger = foreign.accept();
    ASSERT_TRUE(stranger);
    EXPECT_TRUE(stranger->closedByClient());
    EXPECT_EQ(stranger->pendingBytes(), 0u);
    const std::unique_ptr<PeerConnection> peer = ours.accept();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->frames(), Frames{handshake()});
}

} // namespace
