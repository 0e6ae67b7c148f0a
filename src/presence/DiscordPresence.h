#pragma once

#include "foundation/stdext/types.h"
#include "presence/IpcSocket.h"

#include <string>
#include <string_view>

// Shows the player's status as an activity in the desktop chat application running beside the
// client, over its local socket ($XDG_RUNTIME_DIR/discord-ipc-0 to -9). Scripts decide when:
// update and clear are the script functions updateVorlanDiscordPresence and
// clearVorlanDiscordPresence. There is no thread or timer; each call does its socket work at once
// on the main thread and never waits for the peer.
class DiscordPresence
{
public:
    DiscordPresence() = default;
    // closes without telling the peer
    ~DiscordPresence();
    DiscordPresence(const DiscordPresence&) = delete;
    DiscordPresence& operator=(const DiscordPresence&) = delete;

    // Connects when closed, reads the peer's answers, and sends the activity once the peer is
    // ready and the activity differs from the one last sent. A peer that stays unready for
    // longer than its time is dropped.
    void update(const std::string& name, int level, int start);
    // Tells a ready peer that there is no activity, then closes in any case.
    void clear();

private:
    void close();
    // the search of sockets 0 to 9 and the handshake; false when it leaves the connection closed
    bool connect();
    bool writeFrame(uint32 opcode, std::string_view payload);
    // handles every whole frame received; false when the connection was closed meanwhile
    bool poll();
    bool handleFrame(uint32 opcode, std::string_view payload);
    bool sendActivity(std::string_view activity);

    IpcSocket m_socket;
    std::string m_readBuffer;
    // the activity last sent with success; empty after every close
    std::string m_lastActivity;
    // counts the commands of the whole run, never reset
    uint32 m_nonce = 0;
    bool m_ready = false;
    // the tick taken just before the handshake was written
    uint32 m_handshakeTime = 0;
};

extern DiscordPresence g_discordPresence;
