#include "game/session/SessionFixture.h"
#include "support/CaseNames.h"
#include "support/GameServerProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Logins against the fake game server, which takes the login packet apart by its own rules, with
// the key it made for the run: it answers with its login message under the client's key and
// expects the client's logout under the same key.
namespace
{

struct ServerCase {
    std::string name;
    int version;
    // the scenario's profile
    std::string profile;
};

std::ostream& operator<<(std::ostream& out, const ServerCase& c)
{
    return out << c.name;
}

const ServerCase ServerCases[] = {
    {"v760", 760, "760"},
    {"v840", 840, "840"},
    {"v860", 860, "860"},
    // the login core without the pending game that follows it from 981 on
    {"v1000", 1000, R"({"version": 1000, "disable": [35]})"},
};

class GameServerLogin : public SessionFixture, public testing::WithParamInterface<ServerCase>
{
protected:
    std::string scenario() const
    {
        return R"({"profile": )" + GetParam().profile + R"(,
 "account": {"name": "40123", "password": ")" +
               std::string(Password) + R"(", "character": "Hero"},
 "player": {"player_id": 268435457},
 "limits": {"run_seconds": 20, "connections": 1, "read_seconds": 10, "ping_seconds": 0},
 "steps": [{"expect": 20}]})";
    }

    GameServerProcess m_server;
};

TEST_P(GameServerLogin, IsAcceptedAndTheKeyHoldsBothWays)
{
    const ServerCase& c = GetParam();
    dir.write("scenario.json", scenario());
    ASSERT_TRUE(m_server.start(QRV_SOURCE_DIR, dir.path() + "/scenario.json", dir.path() + "/server.info"))
        << m_server.output();
    EXPECT_EQ(m_server.info("host"), "127.0.0.1");
    g_crypt.rsaSetPublicKey(m_server.info("rsa_n"), m_server.info("rsa_e"));
    ASSERT_EQ(g_crypt.rsaGetSize(), 128);

    useVersion(c.version);
    g_game.disableFeature(Qrv::GameLoginPending);
    g_game.loginWorld("40123", Password, "World", m_server.info("host"), m_server.port(), "Hero");
    const ProtocolGamePtr protocol = exposeProtocol();
    // the challenge goes to the parser, which answers it with the login packet
    run("function protocol:onOpcode(opcode, msg) logged = logged or opcode == 10 or opcode == 23 "
        "return opcode ~= 31 end");
    // the server's login message, 10 unless the server has the pending game
    ASSERT_TRUE(pumpUntil([&] { return evalString("tostring(logged)") == "true"; })) << m_server.output();

    const OutputMessagePtr logout(new OutputMessage);
    logout->addU8(20);
    protocol->send(logout);
    EXPECT_EQ(m_server.waitForExit(), 0) << m_server.output();
    const std::string accepted = "login accepted (protocol " + std::to_string(c.version) + ", client " +
                                 std::to_string(c.version) + ") from os 11";
    EXPECT_THAT(m_server.output(), testing::HasSubstr(accepted));
    EXPECT_THAT(m_server.output(), testing::Not(testing::HasSubstr(Password)));
    EXPECT_TRUE(logHides(Password));
}

INSTANTIATE_TEST_SUITE_P(Versions, GameServerLogin, testing::ValuesIn(ServerCases), CaseByName());

} // namespace
