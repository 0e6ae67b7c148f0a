// Bytes from a hostile peer on the presence socket: frames whole, split, oversized, unknown or
// closing, with the clock moving between them. The input is a run of records: one byte (its low
// seven bits move the clock on by as many quarter seconds, its high bit changes the activity), a
// 16-bit little-endian length and as many bytes, which the peer sends before the client's next
// call. Nothing may crash or read outside a buffer, and every connection carries whole frames of
// the client: its handshake first, then commands and pongs only.
#include "foundation/stdext/bytes.h"
#include "presence/DiscordPresence.h"
#include "presence/PresencePeer.h"
#include "support/SimulatedTime.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace
{

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

std::string s_directory;
PeerListener* s_listener;
SimulatedTime* s_time;

// The peer's end of one connection, whose frames are checked as they arrive.
struct Watched {
    std::unique_ptr<PeerConnection> peer;
    bool greeted = false;

    // after the client's call: takes its frames, and forgets the connection once it closed
    void take()
    {
        if (!peer) {
            peer = s_listener->accept();
            greeted = false;
            if (!peer) return;
        }
        for (const PeerFrame& frame : peer->frames()) {
            check(greeted ? frame.opcode == 1 || frame.opcode == 4 : frame.opcode == 0);
            greeted = true;
        }
        // the peer reads everything after every call, so no write of the client fell short
        check(peer->pendingBytes() == 0);
        if (peer->closedByClient()) peer.reset();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // the client warns of time-outs and rejections
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    s_directory = (base / "qrv-presence-XXXXXX").string();
    // made with mode 0700, as the client wants its runtime directory
    check(::mkdtemp(s_directory.data()) != nullptr);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_directory, ignored);
    });
    ::setenv("XDG_RUNTIME_DIR", s_directory.c_str(), 1);
    s_listener = new PeerListener(s_directory + "/discord-ipc-0");
    s_time = new SimulatedTime;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DiscordPresence presence;
    Watched connection;
    int level = 1;
    presence.update("fuzz", level, 0);
    connection.take();

    std::size_t at = 0;
    while (size - at >= 3) {
        const uint8 control = data[at];
        const std::size_t length = std::min<std::size_t>(stdext::read_le<uint16>(data + at + 1), size - at - 3);
        at += 3;
        if (connection.peer) connection.peer->offer(std::string_view(reinterpret_cast<const char*>(data + at), length));
        at += length;
        s_time->advance((control & 0x7F) * 250 * 1000);
        if (control & 0x80) ++level;
        presence.update("fuzz", level, 0);
        connection.take();
    }
    presence.clear();
    connection.take();
    // connections the client made and left before they were taken
    while (s_listener->accept())
        ;
    return 0;
}
