/*
 * Decodes the server messages that open, interrupt and end a play session and passes what they
 * hold to g_game. Fields are read strictly in wire order, and feature flags and the client version
 * decide which of them exist, so a missing or extra read would shift whatever follows in the
 * message. The challenge is answered at once with the login packet. The login itself also fills
 * m_localPlayer when there is one, and m_gameInitialized keeps the game start from being announced
 * twice.
 */
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/session/ProtocolGame.h"

#include <vector>

namespace
{

// what a death costs when the server does not say
constexpr int DefaultDeathPenalty = 100;

// how many GM action bytes the server sends, by client version
int gmActionCount(int clientVersion)
{
    // The newest bound has to be tested first: 860 gives 20, 845 gives 23 and 839 gives 32.
    if (clientVersion >= 850) return 20;
    if (clientVersion >= 840) return 23;
    return 32;
}

} // namespace

void ProtocolGame::parseChallenge(const InputMessagePtr& msg)
{
    const uint32 timestamp = msg->getU32();
    const uint8 random = msg->getU8();
    sendLoginPacket(timestamp, random);
}

void ProtocolGame::parseLoginOrPendingGame(const InputMessagePtr& msg)
{
    // A pending game takes nothing from the message; only parseLogin reads fields.
    if (g_versions.getFeature(Qrv::GameLoginPending))
        g_game.processPendingGame();
    else
        parseLogin(msg);
}

void ProtocolGame::parseLogin(const InputMessagePtr& msg)
{
    const uint32 playerId = msg->getU32();
    const int serverBeat = msg->getU16();
    if (g_versions.getFeature(Qrv::GameSpeedFormula)) {
        const double a = msg->getDouble();
        const double b = msg->getDouble();
        const double c = msg->getDouble();
        // The doubles are read even without a local player, so that the byte after them is still
        // found in its place.
        if (m_localPlayer) m_localPlayer->setSpeedFormula(a, b, c);
    }
    const bool canReportBugs = msg->getU8() != 0;

    if (m_localPlayer) m_localPlayer->setId(playerId);
    g_game.setCanReportBugs(canReportBugs);
    g_game.setServerBeat(serverBeat);
    g_game.processLogin();
}

void ProtocolGame::parseGMActions(const InputMessagePtr& msg)
{
    std::vector<uint8> actions(std::size_t(gmActionCount(g_versions.getClientVersion())));
    for (uint8& action : actions)
        action = msg->getU8();
    g_game.processGMActions(actions);
}

void ProtocolGame::parseEnterGame(const InputMessagePtr&)
{
    g_game.processEnterGame();
    // Entering is reported for each such message, the start only while the flag is unset, and
    // after the entering.
    if (!m_gameInitialized) {
        g_game.processGameStart();
        m_gameInitialized = true;
    }
}

void ProtocolGame::parseUpdateNeeded(const InputMessagePtr& msg)
{
    g_game.processUpdateNeeded(msg->getString());
}

void ProtocolGame::parseLoginError(const InputMessagePtr& msg)
{
    g_game.processLoginError(msg->getString());
}

void ProtocolGame::parseLoginAdvice(const InputMessagePtr& msg)
{
    g_game.processLoginAdvice(msg->getString());
}

void ProtocolGame::parseLoginWait(const InputMessagePtr& msg)
{
    const std::string message = msg->getString();
    const int time = msg->getU8();
    g_game.processLoginWait(message, time);
}

void ProtocolGame::parsePingBack(const InputMessagePtr&)
{
    // the servers that swap the two opcodes ping with this one
    if (g_versions.getFeature(Qrv::GamePingOpcodesSwapped))
        g_game.processPing();
    else
        g_game.processPingBack();
}

void ProtocolGame::parsePing(const InputMessagePtr&)
{
    if (g_versions.getFeature(Qrv::GamePingOpcodesSwapped))
        g_game.processPingBack();
    else
        g_game.processPing();
}

void ProtocolGame::parseDeath(const InputMessagePtr& msg)
{
    // Without the feature no byte is consumed.
    const int penalty = g_versions.getFeature(Qrv::GameDeathPenalty) ? msg->getU8() : DefaultDeathPenalty;
    g_game.processDeath(penalty);
}
