#pragma once

#include "foundation/stdext/bytes.h"
#include "foundation/stdext/types.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The desktop application's side of the presence socket, as tests play it: a non-blocking
// listener and its connections, reading and writing whole frames.

struct PeerFrame {
    uint32 opcode;
    std::string payload;
    bool operator==(const PeerFrame&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PeerFrame& frame)
{
    return out << "{opcode " << frame.opcode << ", " << frame.payload.size() << " bytes: " << frame.payload << "}";
}

inline std::string headerBytes(uint32 opcode, uint32 length)
{
    std::string header(8, '\0');
    stdext::write_le<uint32>(reinterpret_cast<uint8*>(header.data()), opcode);
    stdext::write_le<uint32>(reinterpret_cast<uint8*>(header.data()) + 4, length);
    return header;
}

inline std::string frameBytes(uint32 opcode, std::string_view payload)
{
    return headerBytes(opcode, static_cast<uint32>(payload.size())) + std::string(payload);
}

// One connection the listener accepted.
class PeerConnection
{
public:
    explicit PeerConnection(int fd) : m_fd(fd) {}
    ~PeerConnection() { ::close(m_fd); }
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // The frames the client wrote since the last call; a frame still incomplete waits.
    std::vector<PeerFrame> frames()
    {
        drain();
        std::vector<PeerFrame> frames;
        std::size_t used = 0;
        while (m_received.size() - used >= 8) {
            const auto* header = reinterpret_cast<const uint8*>(m_received.data() + used);
            const uint32 length = stdext::read_le<uint32>(header + 4);
            if (m_received.size() - used - 8 < length) break;
            frames.push_back({stdext::read_le<uint32>(header), m_received.substr(used + 8, length)});
            used += 8 + length;
        }
        m_received.erase(0, used);
        return frames;
    }

    // Bytes of a frame the client left unfinished.
    std::size_t pendingBytes()
    {
        drain();
        return m_received.size();
    }

    // True once the client has closed its end (after everything it wrote was read).
    bool closedByClient()
    {
        drain();
        return m_closed;
    }

    void send(std::string_view bytes)
    {
        if (::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("the peer could not send its bytes at once");
    }
    void sendFrame(uint32 opcode, std::string_view payload) { send(frameBytes(opcode, payload)); }
    // Sends what the socket takes now and drops the rest: a peer that outruns the client.
    void offer(std::string_view bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT); }

private:
    void drain()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got > 0) {
                m_received.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got == 0) m_closed = true;
            if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) m_closed = true;
            return;
        }
    }

    int m_fd;
    std::string m_received;
    bool m_closed = false;
};

// A listening socket at a path; with listen false it is only bound, and refuses connections.
class PeerListener
{
public:
    explicit PeerListener(const std::string& path, bool listening = true)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long: " + path);
        std::memcpy(address.sun_path, path.data(), path.size());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            (listening && ::listen(m_fd, 8) != 0))
            throw std::runtime_error("cannot listen at " + path + ": " + std::strerror(errno));
    }
    ~PeerListener() { ::close(m_fd); }
    PeerListener(const PeerListener&) = delete;
    PeerListener& operator=(const PeerListener&) = delete;

    int fd() const { return m_fd; }

    // The next connection waiting, or null when no client connected.
    std::unique_ptr<PeerConnection> accept()
    {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return nullptr;
        return std::make_unique<PeerConnection>(fd);
    }

private:
    int m_fd = -1;
};
