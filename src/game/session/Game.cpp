#include "game/session/Game.h"

#include "foundation/Logger.h"
#include "foundation/stdext/exception.h"
#include "game/assets/GameVersions.h"
#include "game/session/ProtocolGame.h"
#include "net/Connection.h"
#include "script/LuaInterface.h"
#include "ui/GraphicalApplication.h"

#include <boost/asio/error.hpp>

Game g_game;

void Game::init()
{
    resetSession();
    // versions are fixed while a game runs
    g_versions.setOnlineCheck([this] { return m_online; });
}

void Game::terminate()
{
    resetSession();
    if (m_protocolGame) m_protocolGame->disconnect();
    m_protocolGame = nullptr;
    g_versions.setOnlineCheck(nullptr);
}

void Game::resetSession()
{
    m_online = false;
    m_botProtection = false;
}

void Game::loginWorld(const std::string& account, const std::string& password, const std::string& worldName,
                      const std::string& worldHost, int worldPort, const std::string& characterName)
{
    if (m_protocolGame || m_online)
        throw stdext::exception("Unable to login into a world while already online or logging.");
    if (g_versions.getProtocolVersion() == 0)
        throw stdext::exception("Must set a valid game protocol version before logging.");

    resetSession();
    m_protocolGame = ProtocolGamePtr(new ProtocolGame);
    m_protocolGame->login(account, password, worldHost, uint16(worldPort), characterName);
    m_characterName = characterName;
    m_worldName = worldName;
}

bool Game::checkBotProtection()
{
    // native code acting on its own (timers, the network) is never refused, nor is a script
    // reacting to the user's input
    if (!m_botProtection || g_lua.getCallbackDepth() == 0 || g_app.isOnInputEvent()) return true;
    g_logger.error(g_lua.traceback("caught a lua call to a bot protected game function, the call was cancelled", 0));
    return false;
}

int Game::getOs()
{
    if (m_customOs == CustomOsWindows) return OsWindows;
    if (m_customOs >= 0) return m_customOs;
    const std::string os = g_app.getOs();
    if (os == "windows") return OsWindows;
    if (os == "mac") return OsMac;
    return OsLinux;
}

void Game::setProtocolVersion(int version)
{
    g_versions.setProtocolVersion(version);
}

int Game::getProtocolVersion() const
{
    return g_versions.getProtocolVersion();
}

void Game::setClientVersion(int version)
{
    g_versions.setClientVersion(version);
}

int Game::getClientVersion() const
{
    return g_versions.getClientVersion();
}

bool Game::getFeature(int feature) const
{
    return g_versions.getFeature(feature);
}

void Game::setFeature(int feature, bool on)
{
    g_versions.setFeature(feature, on);
}

void Game::enableFeature(int feature)
{
    g_versions.enableFeature(feature);
}

void Game::disableFeature(int feature)
{
    g_versions.disableFeature(feature);
}

void Game::processConnectionError(const boost::system::error_code& error)
{
    if (!m_protocolGame) return;
    // the server closing the connection ends the session without an error
    if (error != boost::asio::error::eof)
        g_lua.callGlobalField("g_game", "onConnectionError", error.message(), Connection::scriptErrorValue(error));
    processDisconnect();
}

void Game::processDisconnect()
{
    if (m_online) processGameEnd();
    if (!m_protocolGame) return;
    // dropped first: a script told of the end may log in again
    const ProtocolGamePtr protocol = std::move(m_protocolGame);
    protocol->disconnect();
}

void Game::processLoginError(const std::string& error)
{
    g_lua.callGlobalField("g_game", "onLoginError", error);
}

void Game::processGameStart()
{
    m_online = true;
    // the scripts starting the game may act freely
    m_botProtection = false;
    g_lua.callGlobalField("g_game", "onGameStart");
    m_botProtection = true;
}

void Game::processGameEnd()
{
    m_online = false;
    g_lua.callGlobalField("g_game", "onGameEnd");
    resetSession();
    m_worldName.clear();
    m_characterName.clear();
}
