#pragma once

#include "game/session/SessionDeclarations.h"

#include <string>

namespace boost::system
{
class error_code;
}

// The session of one player in one game world: its protocol, whether it is logging in or online,
// the versions and features it speaks (kept in g_versions), and the operations the protocol
// reports the login and its end through, each raised as an event on "g_game". Main thread only.
class Game
{
public:
    // what the login packet reports as the operating system
    enum { OsLinux = 11, OsMac = 12, OsWindows = 26, CustomOsWindows = 20 };

    void init();
    void terminate();
    // Everything of a session back to its start; names, versions, features and the custom OS stay.
    void resetSession();

    // Starts a session; throws stdext::exception, with nothing changed, while one is logging in
    // or online, or without a protocol version.
    void loginWorld(const std::string& account, const std::string& password, const std::string& worldName,
                    const std::string& worldHost, int worldPort, const std::string& characterName);

    // Whether what a script asks now may reach the server: always, unless the game is online, a
    // bound native function runs for a script and no input event is being handled. A refusal is
    // logged with the script's traceback.
    bool checkBotProtection();

    // -1: the platform's
    void setCustomOs(int os) { m_customOs = os; }
    int getOs();

    bool isOnline() const { return m_online; }
    bool isLogging() const { return !m_online && m_protocolGame; }
    ProtocolGamePtr getProtocolGame() const { return m_protocolGame; }
    std::string getCharacterName() const { return m_characterName; }
    std::string getWorldName() const { return m_worldName; }

    void setProtocolVersion(int version);
    int getProtocolVersion() const;
    void setClientVersion(int version);
    int getClientVersion() const;
    bool getFeature(int feature) const;
    void setFeature(int feature, bool on);
    void enableFeature(int feature);
    void disableFeature(int feature);

    // what the protocol reports
    void processConnectionError(const boost::system::error_code& error);
    void processDisconnect();
    void processLoginError(const std::string& error);
    void processGameStart();
    void processGameEnd();

private:
    ProtocolGamePtr m_protocolGame;
    bool m_online = false;
    bool m_botProtection = false;
    std::string m_characterName;
    std::string m_worldName;
    int m_customOs = -1;
};

extern Game g_game;
