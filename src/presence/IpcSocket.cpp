#include "presence/IpcSocket.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// what a read that returned result says: the connection holds (bytes came, or none wait yet)
bool stillOpen(ssize_t result)
{
    return result > 0 || (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

} // namespace

IpcSocket::~IpcSocket()
{
    close();
}

std::string IpcSocket::runtimeDirectory()
{
    const char* directory = std::getenv("XDG_RUNTIME_DIR");
    if (!directory || directory[0] != '/') return {};
    struct stat status = {};
    if (::stat(directory, &status) != 0 || !S_ISDIR(status.st_mode)) return {};
    if (status.st_uid != ::geteuid() || (status.st_mode & 0777) != 0700) return {};
    return directory;
}

bool IpcSocket::open(const std::string& path)
{
    close();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // the address needs room for the terminating zero
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.data(), path.size());

    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    // a local stream connects at once or not at all (EAGAIN: its queue is full)
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || !peerIsThisUser()) {
        close();
        return false;
    }
    return true;
}

void IpcSocket::close()
{
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
}

bool IpcSocket::send(std::string_view bytes)
{
    const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent >= 0 && static_cast<std::size_t>(sent) == bytes.size();
}

bool IpcSocket::receive(std::string& into, std::size_t most)
{
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting < 0) return false;
    if (waiting == 0) {
        // nothing to read also when the peer has gone: only a peek tells the two apart
        char byte = 0;
        return stillOpen(::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT));
    }
    const std::size_t count = std::min(static_cast<std::size_t>(waiting), most);
    const std::size_t old = into.size();
    into.resize(old + count);
    const ssize_t got = ::recv(m_fd, into.data() + old, count, MSG_DONTWAIT);
    into.resize(old + (got > 0 ? static_cast<std::size_t>(got) : 0));
    return stillOpen(got);
}

bool IpcSocket::peerIsThisUser() const
{
    ucred peer = {};
    socklen_t size = sizeof(peer);
    return ::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
           peer.uid == ::geteuid();
}
