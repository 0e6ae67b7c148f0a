#pragma once

#include "net/Connection.h"
#include "net/InputMessage.h"
#include "net/OutputMessage.h"
#include "net/Protocol.h"
#include "net/ProtocolHttp.h"
#include "net/Server.h"
#include "support/FrameworkApiFixture.h"
#include "support/NetPump.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

// One end of a loopback TCP stream, driven without blocking.
class RawSocket
{
public:
    explicit RawSocket(int fd = -1) : m_fd(fd)
    {
        if (m_fd >= 0) ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    RawSocket(RawSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    RawSocket& operator=(RawSocket&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~RawSocket()
    {
        if (m_fd >= 0) ::close(m_fd);
    }

    // Connects to 127.0.0.1 (or another loopback address) at the port, polling the network meanwhile.
    static RawSocket connectTo(uint16 port, const char* address = "127.0.0.1")
    {
        RawSocket socket(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &peer.sin_addr);
        if (::connect(socket.m_fd, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) != 0 && errno != EINPROGRESS)
            return RawSocket();
        return socket;
    }

    bool isOpen() const { return m_fd >= 0; }

    // Sends everything, polling the network while the kernel's buffers are full.
    bool sendAll(const std::string& bytes)
    {
        std::size_t sent = 0;
        return pumpUntil([&] {
            while (sent < bytes.size()) {
                const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) return false;
                sent += static_cast<std::size_t>(n);
            }
            return true;
        });
    }

    // What has arrived so far; notes the peer's end of stream.
    std::string receiveAvailable()
    {
        std::string bytes;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n > 0) {
                bytes.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) m_peerClosed = true;
            return bytes;
        }
    }

    // Exactly count bytes, or what came before the bound of the polls ran out.
    std::string receive(std::size_t count)
    {
        std::string bytes;
        pumpUntil([&] {
            bytes += receiveAvailable();
            return bytes.size() >= count || m_peerClosed;
        });
        return bytes;
    }

    // Receives until the peer closes its end; true when it did.
    bool waitForClose(std::string* rest = nullptr)
    {
        std::string bytes;
        const bool closed = pumpUntil([&] {
            bytes += receiveAvailable();
            return m_peerClosed;
        });
        if (rest) *rest = bytes;
        return closed;
    }

    bool peerClosed() const { return m_peerClosed; }

    // Ends the stream as a peer that is done; reset: as one that broke, at once and with a reset.
    void close(bool reset = false)
    {
        if (m_fd < 0) return;
        if (reset) {
            const linger abort{1, 0};
            ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
        }
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
    bool m_peerClosed = false;
};

// A loopback socket on a port the system picks: listening, or bound only, so that the port refuses
// connections and no other program can take it meanwhile.
class RawListener
{
public:
    RawListener() : RawListener(true) {}
    static RawListener refusing() { return RawListener(false); }
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;
    ~RawListener() { close(); }

    uint16 port() const { return m_port; }
    void close()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    // The next incoming connection, polling the network while it is on its way.
    RawSocket accept()
    {
        int fd = -1;
        pumpUntil([&] {
            fd = ::accept(m_fd, nullptr, nullptr);
            return fd >= 0;
        });
        return RawSocket(fd);
    }

private:
    explicit RawListener(bool listening) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        if (listening) ::listen(m_fd, 8);
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        socklen_t length = sizeof(address);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }

    int m_fd;
    uint16 m_port = 0;
};

// A fresh script state with the framework's names registered as scripts see them, a loopback
// listener and its accepted end; every test leaves the network idle.
class NetFixture : public FrameworkApiFixture
{
protected:
    void TearDown() override
    {
        Connection::setTimeout(Connection::DefaultTimeoutMillis);
        // the completions of what the test closed release their objects
        pumpRounds(3);
        FrameworkApiFixture::TearDown();
    }

    // The object as the script global of that name, with what the code sets on it (its handlers).
    void expose(const LuaObjectPtr& object, const std::string& name, const std::string& handlers)
    {
        setGlobalObject(name, object);
        run(handlers);
    }

    // start(port) connects to the listener; its end is taken as the peer's, and the network is
    // polled until connected() holds. False when it did not within the bound.
    bool connectPeer(const std::function<void(uint16)>& start, const std::function<bool()>& connected)
    {
        start(m_listener.port());
        m_peer = m_listener.accept();
        return pumpUntil(connected);
    }

    // A connection made and connected to the listener.
    ConnectionPtr connectedConnection()
    {
        const ConnectionPtr connection(new Connection);
        EXPECT_TRUE(connectPeer([&](uint16 port) { connection->connect("127.0.0.1", port, nullptr); },
                                [&] { return connection->isConnected(); }));
        return connection;
    }

    // the script global as a value
    template <class T> T global(const std::string& name)
    {
        g_lua.getGlobal(name);
        return g_lua.popValue<T>();
    }

    RawListener m_listener;
    RawSocket m_peer;
};
