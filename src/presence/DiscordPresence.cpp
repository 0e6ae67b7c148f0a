/*
 * Runs a framed message exchange with the local chat application, one step per call of update. A
 * call without a connection searches for a socket and writes the handshake, then the frames that
 * have arrived are handled, and the activity goes out only once a READY answer has set m_ready. A
 * failed read or write ends in close, which drops the buffered bytes, the ready state and the last
 * activity, so a later update starts over. After a false from poll, handleFrame or writeFrame the
 * connection is already closed.
 */
#include "presence/DiscordPresence.h"

#include "foundation/Logger.h"
#include "foundation/stdext/bytes.h"
#include "foundation/stdext/time.h"
#include "presence/PresenceText.h"

#include <unistd.h>

#include <cstring>

DiscordPresence g_discordPresence;

namespace
{

enum Opcode : uint32 {
    OpHandshake = 0,
    OpFrame = 1,
    OpClose = 2,
    OpPing = 3,
    OpPong = 4,
};

constexpr std::size_t HeaderSize = 8;
constexpr uint32 MaxPayloadSize = 65536;
// one read a poll; the rest waits in the socket for the next
constexpr std::size_t MaxReadSize = 4096;
constexpr int SocketCount = 10;
// how long a connection may go without the peer's READY, in ms
constexpr uint32 MaxReadyWait = 14999;

// a millisecond count that wraps, as the peer's time-outs are measured
uint32 tick()
{
    return static_cast<uint32>(stdext::millis());
}

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

} // namespace

DiscordPresence::~DiscordPresence()
{
    close();
}

void DiscordPresence::update(const std::string& name, int level, int start)
{
    const std::string activity = presence::activityText(name, level, start);
    if (!m_socket.isOpen() && !connect()) return;
    if (!poll()) return;
    if (m_ready) {
        // Stored only after a successful send: a failed one has closed the connection, and the
        // text must stay empty so that the next connection sends it again.
        if (activity != m_lastActivity && sendActivity(activity)) m_lastActivity = activity;
        return;
    }
    // Unsigned subtraction survives the wrap of the tick: a handshake at 4294967290 and a tick of
    // 10 give 16 ms.
    if (static_cast<uint32>(tick() - m_handshakeTime) > MaxReadyWait) {
        g_logger.warning("Discord Rich Presence: READY timeout.");
        close();
    }
}

void DiscordPresence::clear()
{
    if (m_socket.isOpen() && m_ready) sendActivity("null");
    close();
}

void DiscordPresence::close()
{
    m_socket.close();
    m_readBuffer.clear();
    m_lastActivity.clear();
    m_ready = false;
}

bool DiscordPresence::connect()
{
    // read at every search: the desktop session may have started since the last one
    const std::string directory = IpcSocket::runtimeDirectory();
    if (directory.empty()) return false;
    for (int i = 0; i < SocketCount; ++i) {
        if (!m_socket.open(directory + "/discord-ipc-" + std::to_string(i))) continue;
        m_handshakeTime = tick();
        // The first socket that accepts ends the search, even when its handshake fails.
        return writeFrame(OpHandshake, presence::handshakeText());
    }
    return false;
}

bool DiscordPresence::writeFrame(uint32 opcode, std::string_view payload)
{
    // Header and payload leave in one send. A partial send counts as failure and closes, since the
    // peer would otherwise take the next header for the rest of this payload.
    std::string frame(HeaderSize + payload.size(), '\0');
    auto* header = reinterpret_cast<uint8*>(frame.data());
    stdext::write_le<uint32>(header, opcode);
    stdext::write_le<uint32>(header + 4, static_cast<uint32>(payload.size()));
    std::memcpy(frame.data() + HeaderSize, payload.data(), payload.size());
    if (m_socket.send(frame)) return true;
    close();
    return false;
}

bool DiscordPresence::poll()
{
    if (!m_socket.receive(m_readBuffer, MaxReadSize)) {
        close();
        return false;
    }
    std::size_t used = 0;
    for (;;) {
        const std::string_view rest = std::string_view(m_readBuffer).substr(used);
        if (rest.size() < HeaderSize) break;
        const auto* header = reinterpret_cast<const uint8*>(rest.data());
        const uint32 opcode = stdext::read_le<uint32>(header);
        const uint32 length = stdext::read_le<uint32>(header + 4);
        // both known from the header alone: no need to wait for a payload that is refused anyway
        if (length > MaxPayloadSize || opcode == OpClose) {
            close();
            return false;
        }
        if (rest.size() - HeaderSize < length) break;
        used += HeaderSize + length;
        // A false may mean that close has emptied m_readBuffer, so neither rest nor used may be
        // touched after it.
        if (!handleFrame(opcode, rest.substr(HeaderSize, length))) return false;
    }
    // Erased once after the loop, as the views point into the buffer. With 33 bytes holding a
    // frame of 8 + 20, used is 28 and 5 bytes wait for the next poll.
    m_readBuffer.erase(0, used);
    return true;
}

bool DiscordPresence::handleFrame(uint32 opcode, std::string_view payload)
{
    if (opcode == OpPing) return writeFrame(OpPong, payload);
    if (opcode != OpFrame) return true;
    // the answers are searched for their markers, not parsed
    if (!m_ready && contains(payload, "\"READY\"")) {
        m_ready = true;
        return true;
    }
    // A rejection leaves m_lastActivity set, so the same text is not repeated on this connection.
    if (contains(payload, "\"SET_ACTIVITY\"") && contains(payload, "\"ERROR\""))
        g_logger.warning("Discord Rich Presence: SET_ACTIVITY rejected.");
    return true;
}

bool DiscordPresence::sendActivity(std::string_view activity)
{
    ++m_nonce;
    return writeFrame(OpFrame, presence::activityCommand(activity, static_cast<uint32>(::getpid()), m_nonce));
}
