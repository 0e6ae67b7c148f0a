/*
 * Runs one player's game session from login to disconnect and turns what the server reports into
 * script events on "g_game". loginWorld creates the player and the protocol; the process methods
 * then move the session through pending, entered, started and ended, and resetSession returns the
 * shared state to its defaults. Two timers run beside it: a ping that is rescheduled by each
 * answer, and a periodic check for a silent connection. A bot protection flag, lifted around the
 * session's own sends, decides whether a script's call may go through.
 */
#include "game/session/Game.h"

#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "foundation/stdext/time.h"
#include "game/assets/GameVersions.h"
#include "game/session/ProtocolGame.h"
#include "game/world/GameLink.h"
#include "game/world/Map.h"
#include "net/Connection.h"
#include "script/LuaInterface.h"
#include "ui/GraphicalApplication.h"

#include <boost/asio/error.hpp>

// What the world model sees of the session.
class SessionLink final : public GameLink
{
public:
    // Each call is forwarded to g_game when it is made, so the link holds no state and needs no
    // update when a session is reset.
    bool isOnline() const override { return g_game.isOnline(); }
    int getServerBeat() const override { return g_game.getServerBeat(); }
    std::string getWorldName() const override { return g_game.getWorldName(); }
    ContainerPtr getContainer(int id) const override { return g_game.getContainer(id); }
    bool canPerformGameAction() const override { return g_game.canPerformGameAction(); }
    void stop() override { g_game.stop(); }
    void autoWalk(const std::vector<Qrv::Direction>& directions) override { g_game.autoWalk(directions); }
    CreaturePtr getLocalPlayer() const override { return g_game.getLocalPlayer(); }
};

namespace
{

// Static lifetime matters here: init hands out the address, and it has to stay valid until
// terminate installs null.
SessionLink sessionLink;

// Clears the caller's handle as well as cancelling, so a second call on the same handle does
// nothing.
void cancelEvent(ScheduledEventPtr& event)
{
    if (!event) return;
    event->cancel();
    event = nullptr;
}

} // namespace

Game g_game;

Game::Game() : m_pingStart(stdext::micros()) {}

void Game::init()
{
    resetSession();
    GameLink::install(&sessionLink);
    // versions are fixed while a game runs
    g_versions.setOnlineCheck([this] { return m_online; });
}

void Game::terminate()
{
    // The link and the online check are still installed while the reset runs the containers' close
    // handlers; both are removed last. No onGameEnd is raised on this path.
    resetSession();
    if (m_protocolGame) m_protocolGame->disconnect();
    m_protocolGame = nullptr;
    g_versions.setOnlineCheck(nullptr);
    GameLink::install(nullptr);
}

void Game::resetSession()
{
    // Goes first so that scripts run by the containers closing below already see the session as
    // offline.
    m_online = false;
    m_botProtection = false;
    m_dead = false;
    m_serverBeat = DefaultServerBeat;
    m_seq = 0;
    m_ping = -1;
    m_canReportBugs = false;
    m_fightMode = DefaultFightMode;
    m_chaseMode = DefaultChaseMode;
    m_pvpMode = DefaultPvpMode;
    m_safeFight = true;
    m_followingCreature = nullptr;
    m_attackingCreature = nullptr;
    m_localPlayer = nullptr;
    m_pingsSent = 0;
    m_pingsReceived = 0;
    m_connectionFailing = false;
    // a container's script may open another: close what was open when the reset began
    const ContainerMap containers = m_containers;
    for (const auto& [id, container] : containers)
        if (container) container->onClose();
    // The ping and connection callbacks capture this session object, so one left pending would
    // fire into the next login. Cancelling after the container handlers also catches an event they
    // leave in these handles.
    cancelEvent(m_pingEvent);
    cancelEvent(m_walkEvent);
    cancelEvent(m_checkConnectionEvent);
    m_containers.clear();
    m_vips.clear();
    m_gmActions.clear();
    g_map.resetAwareRange();
}

void Game::loginWorld(const std::string& account, const std::string& password, const std::string& worldName,
                      const std::string& worldHost, int worldPort, const std::string& characterName)
{
    if (m_protocolGame || m_online)
        throw stdext::exception("Unable to login into a world while already online or logging.");
    if (g_versions.getProtocolVersion() == 0)
        throw stdext::exception("Must set a valid game protocol version before logging.");

    // Has to come before the player is created, because the reset drops m_localPlayer.
    resetSession();
    m_localPlayer = LocalPlayerPtr(new LocalPlayer);
    m_localPlayer->setName(characterName);
    m_protocolGame = ProtocolGamePtr(new ProtocolGame);
    // worldPort must lie within 0 to 65535, since the cast keeps only its low 16 bits.
    m_protocolGame->login(account, password, worldHost, uint16(worldPort), characterName);
    m_characterName = characterName;
    m_worldName = worldName;
}

void Game::cancelLogin()
{
    // Also works once online: processDisconnect then ends the game before it drops the protocol.
    if (m_protocolGame) m_protocolGame->sendLogout();
    processDisconnect();
}

void Game::forceLogout()
{
    if (!m_online) return;
    m_protocolGame->sendLogout();
    processDisconnect();
}

void Game::safeLogout()
{
    if (!m_online) return;
    m_protocolGame->sendLogout();
}

void Game::ping()
{
    // Unequal counters mean an answer is still due. Returning here schedules nothing;
    // processPingBack starts the next delay when the answer arrives.
    if (!m_protocolGame || !m_protocolGame->isConnected() || m_pingsSent != m_pingsReceived) return;
    m_botProtection = false;
    m_protocolGame->sendPing();
    ++m_pingsSent;
    m_botProtection = true;
    m_pingStart = stdext::micros();
}

int Game::getPing() const
{
    if (m_ping < 0) return -1;
    // With a last round trip of 40 ms and a ping sent 250 ms ago the result is 250, so a stalled
    // answer shows up before it arrives. Soon after a send, at 10 ms, it stays 40.
    return int(std::max<int64>(m_ping, (stdext::micros() - m_pingStart) / 1000));
}

void Game::schedulePing()
{
    m_pingEvent = g_dispatcher.scheduleEvent([this] { ping(); }, m_pingDelay);
}

bool Game::checkBotProtection() const
{
    // native code acting on its own (timers, the network) is never refused, nor is a script
    // reacting to the user's input
    if (!m_botProtection || g_lua.getCallbackDepth() == 0 || g_app.isOnInputEvent()) return true;
    g_logger.error(g_lua.traceback("caught a lua call to a bot protected game function, the call was cancelled", 0));
    return false;
}

bool Game::canPerformGameAction() const
{
    // The protection check is last because it logs a traceback when it refuses; an offline or dead
    // player is turned down silently before that.
    return m_online && m_localPlayer && !m_dead && m_protocolGame && m_protocolGame->isConnected() &&
           checkBotProtection();
}

bool Game::isConnectionOk() const
{
    if (!m_protocolGame) return false;
    const ConnectionPtr& connection = m_protocolGame->getConnection();
    if (!connection) return true;
    // A last read 4999 ms ago still passes and one 5000 ms ago does not. A connection that is not
    // connected counts as ok, as silence is only judged on a live one.
    return !connection->isConnected() || connection->getMillisSinceLastRead() < ConnectionSilenceLimit;
}

void Game::checkConnection()
{
    const bool ok = isConnectionOk();
    // Equality means the verdict changed: ok false while failing is false flips it to true and
    // tells the scripts. Repeated checks with the same outcome raise nothing.
    if (ok == m_connectionFailing) {
        m_connectionFailing = !ok;
        g_lua.callGlobalField("g_game", "onConnectionFailing", m_connectionFailing);
    }
}

void Game::setServerBeat(int beat)
{
    if (beat == 0) {
        g_logger.error(stdext::format("invalid server beat 0, using %d", int(DefaultServerBeat)));
        beat = DefaultServerBeat;
    }
    m_serverBeat = beat;
}

int Game::getOs() const
{
    // A custom value of 20 is reported as 26, any other value from 0 up is reported as it is, and
    // -1 falls through to the platform, where an unrecognised name counts as Linux.
    if (m_customOs == CustomOsWindows) return OsWindows;
    if (m_customOs >= 0) return m_customOs;
    const std::string os = g_app.getOs();
    if (os == "windows") return OsWindows;
    if (os == "mac") return OsMac;
    return OsLinux;
}

std::string Game::formatCreatureName(const std::string& name)
{
    std::string formatted = name;
    if (g_versions.getFeature(Qrv::GameCapitalizedNames)) stdext::ucwords(formatted);
    return formatted;
}

void Game::setProtocolVersion(int version)
{
    // loginWorld refuses to start while this is still 0.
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

void Game::processLogin()
{
    g_lua.callGlobalField("g_game", "onLogin");
}

void Game::processPendingGame()
{
    if (m_localPlayer) m_localPlayer->setPending(true);
    g_lua.callGlobalField("g_game", "onPendingGame");
    // Tested again after the event, because a handler may have cancelled the login and so dropped
    // the protocol.
    if (m_protocolGame) m_protocolGame->sendEnterGame();
}

void Game::processEnterGame()
{
    if (m_localPlayer) m_localPlayer->setPending(false);
    g_lua.callGlobalField("g_game", "onEnterGame");
}

void Game::processGameStart()
{
    // Set before the event so that handlers asking isOnline get true and their actions can pass
    // canPerformGameAction.
    m_online = true;
    // the modes of the reset, or those the server sent before the start
    if (m_protocolGame) m_protocolGame->sendChangeFightModes(m_fightMode, m_chaseMode, m_safeFight, m_pvpMode);
    // the scripts starting the game may act freely
    m_botProtection = false;
    g_lua.callGlobalField("g_game", "onGameStart");
    m_botProtection = true;
    if (g_versions.getFeature(Qrv::GamePingOpcodesSwapped) || g_versions.getFeature(Qrv::GamePingAsExtendedOpcode))
        schedulePing();
    m_checkConnectionEvent = g_dispatcher.cycleEvent([this] { checkConnection(); }, ConnectionCheckInterval);
}

void Game::processGameEnd()
{
    // Cleared before the event so that a handler causing a disconnect does not enter this method
    // again. Player, world name and character name are kept until the handlers have run.
    m_online = false;
    g_lua.callGlobalField("g_game", "onGameEnd");
    // Scripts that were told the connection is failing get the matching all-clear, so the warning
    // does not outlast the game.
    if (m_connectionFailing) {
        m_connectionFailing = false;
        g_lua.callGlobalField("g_game", "onConnectionFailing", false);
    }
    resetSession();
    m_worldName.clear();
    m_characterName.clear();
    g_map.clearCreaturesAndMissiles();
}

void Game::processDisconnect()
{
    if (m_online) processGameEnd();
    if (!m_protocolGame) return;
    // dropped first: a script told of the end may log in again
    const ProtocolGamePtr protocol = std::move(m_protocolGame);
    protocol->disconnect();
}

void Game::processConnectionError(const boost::system::error_code& error)
{
    // An error that arrives after the protocol was dropped is ignored, so the end is not reported
    // twice.
    if (!m_protocolGame) return;
    // the server closing the connection ends the session without an error
    if (error != boost::asio::error::eof)
        g_lua.callGlobalField("g_game", "onConnectionError", error.message(), Connection::scriptErrorValue(error));
    processDisconnect();
}

void Game::processLoginError(const std::string& error)
{
    // Only informs the scripts; the protocol and the session state are left as they are.
    g_lua.callGlobalField("g_game", "onLoginError", error);
}

void Game::processLoginAdvice(const std::string& message)
{
    g_lua.callGlobalField("g_game", "onLoginAdvice", message);
}

void Game::processLoginWait(const std::string& message, int time)
{
    g_lua.callGlobalField("g_game", "onLoginWait", message, time);
}

void Game::processUpdateNeeded(const std::string& signature)
{
    g_lua.callGlobalField("g_game", "onUpdateNeeded", signature);
}

void Game::processPing()
{
    g_lua.callGlobalField("g_game", "onPing");
    m_botProtection = false;
    if (m_protocolGame) m_protocolGame->sendPingBack();
    m_botProtection = true;
}

void Game::processPingBack()
{
    // an answer to no ping is not counted: the next ping would wait for an answer forever
    if (m_pingsReceived < m_pingsSent) {
        ++m_pingsReceived;
        // Micros become millis: an answer 85000 after m_pingStart gives 85. An uncounted answer
        // leaves the old figure, which the event below then repeats.
        m_ping = (stdext::micros() - m_pingStart) / 1000;
    } else {
        g_logger.error("got an invalid ping from server");
    }
    g_lua.callGlobalField("g_game", "onPingBack", m_ping);
    schedulePing();
}

void Game::processDeath(int penalty)
{
    // Blocks canPerformGameAction until the next resetSession clears it.
    m_dead = true;
    if (m_localPlayer) m_localPlayer->stopWalk();
    g_lua.callGlobalField("g_game", "onDeath", penalty);
}

void Game::processTextMessage(Qrv::MessageMode mode, const std::string& text)
{
    const bool castLogout = (int(mode) == CastLogoutMode || int(mode) == CastLogoutModeAlt) && text == "openCast";
    g_lua.callGlobalField("g_game", "onTextMessage", int(mode), text);
    // The handlers of the event may already have ended the session, so being online is checked
    // only now.
    if (!castLogout || !m_online) return;
    // The earlier value is saved and put back rather than switched on, as the message may arrive
    // while the protection is off.
    const bool botProtection = m_botProtection;
    m_botProtection = false;
    if (m_protocolGame) m_protocolGame->sendLogout();
    m_botProtection = botProtection;
    processDisconnect();
}
