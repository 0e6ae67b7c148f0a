/*
 * Checks the rules around the client and protocol version: which numbers are accepted, what a
 * change resets, when it is refused and whom it tells. Setting the client version rebuilds the
 * feature set and setting the protocol version picks the table between message modes and server
 * bytes; both report to the script table g_game. That state sits in the global g_versions, so the
 * fixture ends it after each test. A setter given the version in force does nothing, so the tests
 * move to another version first when they need a real change.
 */
#include "game/assets/GameVersions.h"
#include "support/ScriptFixture.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The two versions, the features the client version switches on, and the server's numbers of
// the message modes.
namespace
{

class GameVersionsTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the script below runs on what it sets up.
        ScriptFixture::SetUp();
        // what "g_game" was told, one line per event
        run("events = {} g_game = {"
            "onClientVersionChange = function(v) events[#events + 1] = 'client ' .. v end,"
            "onProtocolVersionChange = function(v) events[#events + 1] = 'protocol ' .. v end}");
    }
    void TearDown() override
    {
        g_versions.terminate();
        ScriptFixture::TearDown();
    }

    std::string events() { return evalString("table.concat(events, ', ')"); }

    // Collects the features in rising order, the last one included, so the lists it is compared
    // with must be sorted too.
    static std::vector<int> featuresOn()
    {
        std::vector<int> on;
        for (int feature = 0; feature <= Qrv::LastGameFeature; ++feature)
            if (g_versions.getFeature(feature)) on.push_back(feature);
        return on;
    }
};

struct VersionCase {
    int version;
    // empty when accepted
    std::string clientError;
    // Whether a version counts as accepted is read from clientError alone, so both texts must be
    // empty or both filled.
    std::string protocolError;
};

TEST_F(GameVersionsTest, AcceptOnlyVersionsOfTheRangeAndZero)
{
    // 740 and 1051 are the accepted ends, tried together with their neighbours 739 and 1052. 0
    // lies outside the range but is accepted as well.
    const VersionCase cases[] = {
        {739, "Client version 739 not supported", "Protocol version 739 not supported"},
        {1052, "Client version 1052 not supported", "Protocol version 1052 not supported"},
        {-1, "Client version -1 not supported", "Protocol version -1 not supported"},
        {740, "", ""},
        {1051, "", ""},
        {0, "", ""},
    };
    for (const VersionCase& c : cases) {
        // a version other than the one in force, so that the setter has something to change
        g_versions.setClientVersion(860);
        g_versions.setProtocolVersion(860);
        const std::string client = thrownBy([&] { g_versions.setClientVersion(c.version); });
        const std::string protocol = thrownBy([&] { g_versions.setProtocolVersion(c.version); });
        const bool accepted = c.clientError.empty();
        EXPECT_EQ(client, accepted ? "(nothing thrown)" : c.clientError) << c.version;
        EXPECT_EQ(protocol, accepted ? "(nothing thrown)" : c.protocolError) << c.version;
        // A refused version leaves the 860 set just before in force.
        EXPECT_EQ(g_versions.getClientVersion(), accepted ? c.version : 860) << c.version;
        EXPECT_EQ(g_versions.getProtocolVersion(), accepted ? c.version : 860) << c.version;
    }
}

struct FeatureCase {
    int version;
    // Compared as a whole list, so a feature too many fails as much as a missing one.
    std::vector<int> on;
};

TEST_F(GameVersionsTest, ClientVersionSwitchesOnItsFeaturesAlone)
{
    const std::vector<int> at840 = {1, 2, 6, 22, 42, 43, 44, 45, 46, 47, 48, 49, 51};
    std::vector<int> at841 = at840;
    // Index 2 lies between 2 and 6, so the 3 goes in where the rising order needs it.
    at841.insert(at841.begin() + 2, 3);
    const FeatureCase cases[] = {
        {0, {22}},
        {740, {22}},
        {770, {22, 42, 45}},
        {840, at840},
        {841, at841},
        {1051, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 18, 20, 21, 22, 23, 24,
                29, 32, 35, 36, 40, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 55, 57, 58, 59}},
    };
    for (const FeatureCase& c : cases) {
        // Moves to a version other than the case's own, since setting the same one would return
        // without rebuilding the features: 860 before case 0, otherwise 0.
        g_versions.setClientVersion(c.version == 0 ? 860 : 0);
        // a feature a script switched on goes with the change
        g_versions.enableFeature(100);
        g_versions.setClientVersion(c.version);
        EXPECT_EQ(featuresOn(), c.on) << c.version;
    }
}

TEST_F(GameVersionsTest, TheVersionInForceAgainChangesNothing)
{
    g_versions.setClientVersion(1000);
    // Switched on by hand between two equal calls. Had the repeats been treated as changes, the
    // event list would name 1000 twice for each setter.
    g_versions.enableFeature(16);
    g_versions.setClientVersion(1000);
    g_versions.setProtocolVersion(1000);
    g_versions.setProtocolVersion(1000);
    EXPECT_TRUE(g_versions.getFeature(16));
    EXPECT_EQ(events(), "client 1000, protocol 1000");
}

TEST_F(GameVersionsTest, OnlineRefusesBothChangesAndKeepsEverything)
{
    g_versions.setClientVersion(860);
    g_versions.setProtocolVersion(860);
    bool online = true;
    // The check captures the flag by reference and is asked at each change, so clearing the flag
    // later lets changes through without setting a new check.
    g_versions.setOnlineCheck([&online] { return online; });
    EXPECT_EQ(thrownBy([] { g_versions.setClientVersion(1000); }), "Unable to change client version while online");
    EXPECT_EQ(thrownBy([] { g_versions.setProtocolVersion(1000); }), "Unable to change protocol version while online");
    // the check comes first: an unsupported version is refused as a change while online
    EXPECT_EQ(thrownBy([] { g_versions.setClientVersion(5); }), "Unable to change client version while online");
    EXPECT_EQ(g_versions.getClientVersion(), 860);
    EXPECT_EQ(g_versions.getProtocolVersion(), 860);
    // Mode 46 still maps to byte 9, so the refused change left the message table of 860 in place.
    EXPECT_EQ(g_versions.translateMessageModeToServer(46), 9);
    // features switch while online
    g_versions.enableFeature(3);
    EXPECT_TRUE(g_versions.getFeature(3));
    online = false;
    g_versions.setClientVersion(1000);
    // The three refused changes sent no event; only the one made after going offline was added.
    EXPECT_EQ(events(), "client 860, protocol 860, client 1000");
}

TEST_F(GameVersionsTest, FeatureNumbersPastTheLastAreRangeErrors)
{
    // The four entry points share one range check: 100 is the last valid number, 101 and -1 throw.
    const std::function<void(int)> uses[] = {
        [](int f) { g_versions.getFeature(f); },
        [](int f) { g_versions.setFeature(f, true); },
        [](int f) { g_versions.enableFeature(f); },
        [](int f) { g_versions.disableFeature(f); },
    };
    for (const auto& use : uses) {
        EXPECT_THROW(use(101), std::out_of_range);
        EXPECT_THROW(use(-1), std::out_of_range);
        EXPECT_NO_THROW(use(100));
    }
    // The last of the uses already switched 100 off, so this also shows that switching off twice
    // does no harm.
    g_versions.disableFeature(100);
    EXPECT_FALSE(g_versions.getFeature(100));
    g_versions.setFeature(100, true);
    EXPECT_TRUE(g_versions.getFeature(100));
}

struct ModeCase {
    int protocolVersion;
    // message mode -> server byte, and server byte -> message mode
    std::vector<std::pair<int, int>> toServer;
    std::vector<std::pair<int, int>> fromServer;
};

TEST_F(GameVersionsTest, MessageModesFollowTheProtocolVersion)
{
    // 255 means no counterpart, in both directions. Two modes can share a byte, and the way back
    // then gives the lower mode: under 870 modes 4 and 5 both send 6, but 6 reads as 4. Under 1036
    // the bytes are shifted: mode 11 sends 12, and byte 11 has no mode. 750 is an accepted version
    // with no modes, so even mode 0 gives 255.
    const ModeCase cases[] = {
        {1036,
         {{10, 10}, {11, 12}, {41, 42}, {42, 255}, {48, 255}, {49, 255}, {-1, 255}},
         {{11, 255}, {12, 11}, {0, 0}}},
        {900, {{11, 11}, {41, 41}, {42, 255}}, {{11, 11}, {42, 255}}},
        {870, {{5, 6}, {4, 6}, {15, 11}, {9, 255}, {44, 22}}, {{6, 4}, {11, 14}, {22, 44}, {23, 255}}},
        {840, {{46, 9}, {15, 14}, {45, 27}, {9, 255}}, {{14, 14}, {27, 45}, {16, 255}}},
        {760, {{5, 4}, {7, 5}, {44, 25}, {6, 255}}, {{4, 4}, {25, 44}, {26, 255}}},
        {750, {{0, 255}, {1, 255}, {41, 255}}, {{0, 255}, {4, 255}}},
    };
    for (const ModeCase& c : cases) {
        g_versions.setProtocolVersion(c.protocolVersion);
        for (const auto& [mode, byte] : c.toServer)
            EXPECT_EQ(g_versions.translateMessageModeToServer(mode), byte) << c.protocolVersion << " mode " << mode;
        // The pairs are the other way round here: the byte comes first, then the mode expected.
        for (const auto& [byte, mode] : c.fromServer)
            EXPECT_EQ(g_versions.translateMessageModeFromServer(uint8(byte)), mode)
                << c.protocolVersion << " byte " << byte;
    }
    // 0 empties the table again
    g_versions.setProtocolVersion(0);
    EXPECT_EQ(g_versions.translateMessageModeToServer(0), 255);
    EXPECT_EQ(g_versions.translateMessageModeFromServer(0), 255);
}

} // namespace
