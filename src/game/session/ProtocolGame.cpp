/*
 * Runs the connection's life from login to failure: login() keeps the credentials, onConnect()
 * prepares the session and starts reading, and onRecv() parses each message and asks for the next.
 * Errors end in disconnect(), and g_game hears of them only if this object is its current
 * protocol.
 */
#include "game/session/ProtocolGame.h"

#include "foundation/Logger.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"

void ProtocolGame::login(const std::string& accountName, const std::string& accountPassword, const std::string& host,
                         uint16 port, const std::string& characterName)
{
    m_accountName = accountName;
    m_accountPassword = accountPassword;
    m_characterName = characterName;
    connect(host, port);
}

void ProtocolGame::onConnect()
{
    // Set anew for each connection, so onRecv() checks the size again.
    m_firstRecv = true;
    Protocol::onConnect();
    m_localPlayer = g_game.getLocalPlayer();
    if (g_versions.getFeature(Qrv::GameChecksum)) enableChecksum();
    // with the challenge, the packet waits for the server's first message
    if (!g_versions.getFeature(Qrv::GameLoginChallenge)) sendLoginPacket(0, 0);
    recv();
}

void ProtocolGame::onRecv(const InputMessagePtr& inputMessage)
{
    if (m_firstRecv) {
        m_firstRecv = false;
        if (g_versions.getClientVersion() > 840) {
            // the first message repeats the size of what follows
            const bool sized = inputMessage->canRead(2);
            const uint32 size = sized ? inputMessage->getU16() : 0;
            // With 12 bytes left after the size field, the field must say 12; anything else ends
            // the login.
            if (!sized || size != inputMessage->getUnreadSize()) {
                failLogin("invalid message size");
                return;
            }
        }
    }
    parseMessage(inputMessage);
    // Each read is asked for separately; without this call no further message would arrive.
    recv();
}

void ProtocolGame::onError(const boost::system::error_code& error)
{
    // Holds a reference so that the object outlives g_game's handling until disconnect() has run.
    const ProtocolGamePtr self(this);
    if (isSessionProtocol()) g_game.processConnectionError(error);
    disconnect();
}

void ProtocolGame::send(const OutputMessagePtr& outputMessage)
{
    if (!g_game.checkBotProtection()) return;
    Protocol::send(outputMessage);
}

void ProtocolGame::failLogin(const std::string& reason)
{
    const ProtocolGamePtr self(this);
    g_logger.logWithTraceback(Fw::LogError, reason, __PRETTY_FUNCTION__);
    // a protocol of a script's own ends alone: the session has nothing to do with it
    if (isSessionProtocol()) {
        g_game.processLoginError(reason);
        g_game.processDisconnect();
    }
    disconnect();
}

bool ProtocolGame::isSessionProtocol()
{
    return g_game.getProtocolGame().get() == this;
}
