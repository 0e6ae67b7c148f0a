#pragma once

#include "game/assets/GameConst.h"

#include <bitset>
#include <functional>
#include <map>

// Which game the client speaks and reads: the protocol version (how messages are built and
// read), the client version (which assets and behaviours apply), the game features the client
// version switches on and scripts switch one by one, and the server's numbers of the message
// modes for the protocol version. The session forwards its operations here; the changes of the
// versions are raised on "g_game". Main thread only.
class GameVersions
{
public:
    enum { MinVersion = 740, MaxVersion = 1051 };
    // Whether the game is online, installed by the session; without it the game is offline.
    using OnlineCheck = std::function<bool()>;

    // Back to the start: no versions, no features, no message modes, no online check.
    void terminate();
    void setOnlineCheck(const OnlineCheck& check);

    // Both throw stdext::exception, with nothing changed, while online or for a version other
    // than 0 or MinVersion to MaxVersion. Setting the version in force changes nothing.
    void setProtocolVersion(int version);
    int getProtocolVersion() const { return m_protocolVersion; }
    // Replaces every feature by those of the version.
    void setClientVersion(int version);
    int getClientVersion() const { return m_clientVersion; }

    // Features above LastGameFeature, negative ones too, throw std::out_of_range.
    bool getFeature(int feature) const { return m_features.test(static_cast<std::size_t>(feature)); }
    void setFeature(int feature, bool on) { m_features.set(static_cast<std::size_t>(feature), on); }
    void enableFeature(int feature) { setFeature(feature, true); }
    void disableFeature(int feature) { setFeature(feature, false); }

    // Fills the message-mode table for a protocol version; setProtocolVersion calls it.
    void buildMessageModesMap(int protocolVersion);
    // 255 for a mode above 48 or one the protocol version has no byte for.
    uint8 translateMessageModeToServer(int mode) const;
    // The lowest mode of the byte; InvalidMessageMode when none has it.
    Qrv::MessageMode translateMessageModeFromServer(uint8 mode) const;

private:
    bool isOnline() const { return m_onlineCheck && m_onlineCheck(); }
    // throws the refusal of a version change; what: "client" or "protocol", What capitalised
    void checkVersionChange(int version, const char* what, const char* What) const;

    int m_protocolVersion = 0;
    int m_clientVersion = 0;
    std::bitset<Qrv::LastGameFeature + 1> m_features;
    // message mode -> server byte, walked in mode order to translate back
    std::map<uint8, uint8> m_messageModes;
    OnlineCheck m_onlineCheck;
};

extern GameVersions g_versions;
