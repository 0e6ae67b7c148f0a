#include "game/assets/ThingTypeManager.h"
#include "game/session/SessionFixture.h"
#include "game/world/Container.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "support/GameServerProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

// The session against the demo server on the sample's things: the way in, a step and what comes
// into view with it, talk echoed, the bag's window, and the logout the server ends with a close.
namespace
{

const Position Start(1000, 1000, 7), BagPosition(998, 1002, 7);
// the sample's grass and bag
constexpr int SampleGrass = 100, SampleBag = 101;

class DemoServer : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(g_resources.addSearchPath(QRV_SAMPLE_DIR));
        ASSERT_TRUE(g_things.loadDat("/things/860/things"));
        run("g_game.onTalk = function(name, level, mode, text, channel, pos) "
            "record('onTalk', name, level, mode, text, channel, pos.x .. ' ' .. pos.y .. ' ' .. pos.z) end");
        // the repository's key spares the server making one; the client takes the info file's
        ASSERT_TRUE(m_server.startWith(QRV_SOURCE_DIR, dir.path() + "/demo.info",
                                       {"--demo", "--manifest", std::string(QRV_SAMPLE_DIR) + "/things/860/things.json",
                                        "--key", QRV_SOURCE_DIR "/tests/net/RsaTestKey.h"}))
            << m_server.output();
    }

    bool hasEvent(const std::string& name)
    {
        const std::vector<std::string> seen = events();
        return std::find(seen.begin(), seen.end(), name) != seen.end();
    }

    bool loggedIn()
    {
        g_crypt.rsaSetPublicKey(m_server.info("rsa_n"), m_server.info("rsa_e"));
        useVersion(860);
        g_game.loginWorld(m_server.info("account"), "demo", m_server.info("world"), m_server.info("host"),
                          m_server.port(), m_server.info("character"));
        return pumpUntil([&] { return hasEvent("onGameStart()") && g_game.getLocalPlayer(); });
    }

    GameServerProcess m_server;
};

TEST_F(DemoServer, EntersTheFieldWalksTalksOpensTheBagAndLeaves)
{
    ASSERT_TRUE(loggedIn()) << m_server.output();
    EXPECT_TRUE(g_game.isOnline());
    const LocalPlayerPtr player = g_game.getLocalPlayer();
    EXPECT_EQ(player->getName(), "Hero");
    EXPECT_EQ(player->getPosition(), Position(std::stoi(m_server.info("start_x")), std::stoi(m_server.info("start_y")),
                                              std::stoi(m_server.info("start_z"))));
    ASSERT_EQ(player->getPosition(), Start);
    const ThingVector here = g_map.getTile(Start)->getThings();
    ASSERT_EQ(here.size(), 2u);
    EXPECT_EQ(here[0]->getId(), SampleGrass);
    EXPECT_EQ(here[1], player);

    g_game.talk("hello");
    ASSERT_TRUE(pumpUntil([&] { return hasEvent("onTalk(Hero,8,1,hello,0,1000 1000 7)"); }))
        << testing::PrintToString(events()) << m_server.output();

    const TilePtr& bagTile = g_map.getTile(BagPosition);
    ASSERT_TRUE(bagTile);
    g_game.use(bagTile->getTopUseThing());
    ASSERT_TRUE(pumpUntil([] { return !g_game.getContainers().empty(); })) << m_server.output();
    const ContainerPtr bag = g_game.getContainers().begin()->second;
    EXPECT_EQ(bag->getName(), "Bag");
    EXPECT_EQ(bag->getCapacity(), 20);
    EXPECT_EQ(bag->getItemsCount(), 4);
    EXPECT_EQ(bag->getContainerItem()->getId(), SampleBag);

    // the server's answer to the step moves the map's centre and brings the next column; a
    // player walks once the step it could have just made is over
    g_clock.update(g_clock.micros() + int64(2000) * 1000);
    ASSERT_TRUE(g_game.walk(Qrv::East));
    ASSERT_TRUE(pumpUntil([] { return g_map.getCentralPosition() == Position(1001, 1000, 7); })) << m_server.output();
    const TilePtr& column = g_map.getTile(Position(1017, 1000, 7));
    ASSERT_TRUE(column);
    EXPECT_EQ(column->getGround()->getId(), SampleGrass);

    g_game.safeLogout();
    ASSERT_TRUE(pumpUntil([] { return !g_game.getProtocolGame(); })) << m_server.output();
    EXPECT_TRUE(hasEvent("onGameEnd()"));
    const std::vector<std::string> seen = events();
    EXPECT_TRUE(std::none_of(seen.begin(), seen.end(), [](const std::string& event) {
        return event.starts_with("onConnectionError");
    })) << testing::PrintToString(seen);
    EXPECT_EQ(m_server.waitForExit(), 0) << m_server.output();
    EXPECT_THAT(m_server.output(), testing::HasSubstr("client message 150 (talk)"));
    EXPECT_THAT(m_server.output(), testing::HasSubstr("the client logged out"));
}

} // namespace
