#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A connection to a local stream socket of a program of this user. It never blocks: every
// operation does what it can at once and returns, and none raises SIGPIPE.
class IpcSocket
{
public:
    IpcSocket() = default;
    ~IpcSocket();
    IpcSocket(const IpcSocket&) = delete;
    IpcSocket& operator=(const IpcSocket&) = delete;

    // $XDG_RUNTIME_DIR as it is now, or "" when it is unset, not absolute, or not a directory of
    // this user that only this user may enter (mode 0700): another user could listen in one.
    static std::string runtimeDirectory();

    // Connects to the socket at path, closing any connection first. False (and closed) when the
    // path does not fit a socket address, nothing accepts there now, or the listening program
    // runs as another user.
    bool open(const std::string& path);
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // Sends the bytes in one go; false when the peer takes fewer of them now or the connection
    // failed.
    bool send(std::string_view bytes);
    // Appends at most `most` of the bytes waiting (none when nothing waits); false when the
    // connection failed or the peer closed it.
    bool receive(std::string& into, std::size_t most);

private:
    bool peerIsThisUser() const;

    int m_fd = -1;
};
