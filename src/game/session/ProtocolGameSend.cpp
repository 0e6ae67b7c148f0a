#include "game/session/ProtocolGame.h"

#include "foundation/Logger.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "net/Crypt.h"
#include "script/LuaInterface.h"

#include <charconv>

namespace
{

// below this client version the login block goes in the clear and no XTEA follows
constexpr int FirstEncryptedVersion = 770;
// from here the login packet carries the client version
constexpr int FirstVersionWithClientVersion = 980;

// the account name as an unsigned decimal number, 0 when it is none
uint32 accountNumberOf(const std::string& name)
{
    uint32 number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data(), end, number);
    return error == std::errc() && stop == end && !name.empty() ? number : 0;
}

} // namespace

void ProtocolGame::sendLoginPacket(uint32 challengeTimestamp, uint8 challengeRandom)
{
    OutputMessagePtr msg;
    try {
        msg = makeLoginPacket(challengeTimestamp, challengeRandom);
    } catch (const stdext::exception& e) {
        failLogin(e.what());
        return;
    }
    if (g_versions.getFeature(Qrv::GameChecksum)) enableChecksum();
    send(msg);
    if (g_versions.getClientVersion() >= FirstEncryptedVersion) enableXteaEncryption();
}

void ProtocolGame::sendEnterGame()
{
    sendOpcode(ClientEnterGame);
}

void ProtocolGame::sendLogout()
{
    sendOpcode(ClientLogout);
}

void ProtocolGame::sendPing()
{
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(ClientPing);
    Protocol::send(msg);
}

void ProtocolGame::sendPingBack()
{
    sendOpcode(ClientPingBack);
}

void ProtocolGame::sendChangeFightModes(int fightMode, int chaseMode, bool safeFight, int pvpMode)
{
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(ClientChangeFightModes);
    msg->addU8(uint8(fightMode));
    msg->addU8(uint8(chaseMode));
    msg->addU8(safeFight ? 1 : 0);
    if (g_versions.getFeature(Qrv::GamePvpMode)) msg->addU8(uint8(pvpMode));
    send(msg);
}

void ProtocolGame::sendOpcode(uint8 opcode)
{
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(opcode);
    send(msg);
}

OutputMessagePtr ProtocolGame::makeLoginPacket(uint32 challengeTimestamp, uint8 challengeRandom)
{
    const int clientVersion = g_versions.getClientVersion();
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(ClientLogin);
    msg->addU16(uint16(g_game.getOs()));
    msg->addU16(uint16(g_versions.getProtocolVersion()));
    if (clientVersion >= FirstVersionWithClientVersion) {
        msg->addU32(uint32(clientVersion));
        msg->addU8(0);
    }
    addLoginBlock(msg, challengeTimestamp, challengeRandom);
    if (clientVersion >= FirstEncryptedVersion) {
        msg->encryptRsa();
    } else {
        // what servers of these versions expect; the block itself is never logged
        g_logger.warning(stdext::format("login block sent unencrypted (client version %d)", clientVersion));
    }
    return msg;
}

void ProtocolGame::addLoginBlock(const OutputMessagePtr& msg, uint32 challengeTimestamp, uint8 challengeRandom)
{
    const bool encrypted = g_versions.getClientVersion() >= FirstEncryptedVersion;
    const int keySize = g_crypt.rsaGetSize();
    if (encrypted && keySize == 0) throw stdext::exception("no RSA public key set");

    const uint32 start = msg->getMessageSize();
    msg->addU8(0);
    if (encrypted) {
        // a fresh key for every login
        generateXteaKey();
        for (const int word : getXteaKey())
            msg->addU32(uint32(word));
        msg->addU8(0);
    }
    if (g_versions.getFeature(Qrv::GameAccountAsText)) {
        msg->addString(m_accountName);
    } else {
        msg->addU32(accountNumberOf(m_accountName));
    }
    msg->addString(m_characterName);
    msg->addString(m_accountPassword);
    if (g_versions.getFeature(Qrv::GameLoginChallenge)) {
        msg->addU32(challengeTimestamp);
        msg->addU8(challengeRandom);
    }
    const std::string extended = callLuaField<std::string>("getLoginExtendedData");
    if (!extended.empty()) msg->addString(extended);

    const int written = int(msg->getMessageSize() - start);
    // no part of the block may leave unencrypted
    if (encrypted && written > keySize) throw stdext::exception("login block larger than the RSA key");
    msg->addPaddingBytes(keySize - written);
}
