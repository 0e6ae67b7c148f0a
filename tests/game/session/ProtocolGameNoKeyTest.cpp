#include "game/session/SessionFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Without an RSA key set by the scripts, no login block leaves.
namespace
{

class ProtocolGameNoKey : public SessionFixture
{
};

TEST_F(ProtocolGameNoKey, EndsTheLoginWithoutSendingAnything)
{
    ASSERT_EQ(g_crypt.rsaGetSize(), 0);
    useVersion(840);
    ASSERT_TRUE(loginToPeer());
    EXPECT_TRUE(m_peer.waitForClose());
    EXPECT_EQ(events(), std::vector<std::string>{"onLoginError(no RSA public key set)"});
    EXPECT_FALSE(g_game.isLogging());
    EXPECT_THAT(logLines(), testing::ElementsAre(testing::StartsWith("ERROR: no RSA public key set")));
}

TEST_F(ProtocolGameNoKey, BelowTheEncryptedVersionsTheBlockGoesUnpadded)
{
    useVersion(760);
    ASSERT_TRUE(loginToPeer("7"));
    const std::string body = m_peer.receive().value_or("");
    // the head, the zero byte, the account number and the three texts' lengths and bytes
    EXPECT_EQ(body.size(), 5u + 1 + 4 + 6 + 2 + std::string(Password).size());
    EXPECT_EQ(logLines(), std::vector<std::string>{"WARNING: login block sent unencrypted (client version 760)"});
}

} // namespace
