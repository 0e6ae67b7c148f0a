#pragma once

#include "foundation/stdext/bytes.h"
#include "foundation/stdext/math.h"
#include "support/ByteText.h"
#include "support/NetFixture.h"
#include "support/XteaReference.h"

#include <array>
#include <optional>
#include <string>

// The server's end of one game connection, played by a test over a loopback socket: frames of a
// 16-bit size, the Adler-32 when the checksum is on, and the body enciphered with XTEA behind its
// own 16-bit length once a key is set.
class GamePeer
{
public:
    using Key = std::array<uint32, 4>;

    GamePeer() = default;
    explicit GamePeer(RawSocket socket) : m_socket(std::move(socket)) {}

    bool checksum = false;
    std::optional<Key> xtea;

    // the frame of a body as the connection stands
    std::string frameOf(std::string body) const
    {
        if (xtea) {
            body = le16(uint16(body.size())) + body;
            body.resize((body.size() + 7) / 8 * 8, '\0');
            xtea_reference::encipher(reinterpret_cast<uint8*>(body.data()), body.size(), *xtea);
        }
        if (checksum) body = le32(adlerOf(body)) + body;
        return le16(uint16(body.size())) + body;
    }

    bool send(const std::string& body) { return m_socket.sendAll(frameOf(body)); }
    bool sendRaw(const std::string& bytes) { return m_socket.sendAll(bytes); }

    // the payload of the next frame, behind its size; empty when none came within the bound
    std::string receiveFrame()
    {
        if (!fill(2)) return {};
        const std::size_t size = stdext::read_le<uint16>(reinterpret_cast<const uint8*>(m_buffer.data()));
        if (!fill(2 + size)) return {};
        std::string payload = m_buffer.substr(2, size);
        m_buffer.erase(0, 2 + size);
        return payload;
    }

    // the next body, its checksum checked and its cipher undone; nullopt when it does not hold
    std::optional<std::string> receive()
    {
        std::string payload = receiveFrame();
        if (checksum) {
            if (payload.size() < 4) return std::nullopt;
            const uint32 sum = stdext::read_le<uint32>(reinterpret_cast<const uint8*>(payload.data()));
            payload.erase(0, 4);
            if (sum != adlerOf(payload)) return std::nullopt;
        }
        if (!xtea) return payload;
        if (payload.empty() || payload.size() % 8 != 0) return std::nullopt;
        xtea_reference::decipher(reinterpret_cast<uint8*>(payload.data()), payload.size(), *xtea);
        const std::size_t length = stdext::read_le<uint16>(reinterpret_cast<const uint8*>(payload.data()));
        if (length + 2 > payload.size()) return std::nullopt;
        return payload.substr(2, length);
    }

    // whether anything at all arrives within a few polls
    bool quiet()
    {
        pumpRounds(20);
        m_buffer += m_socket.receiveAvailable();
        return m_buffer.empty();
    }

    bool waitForClose() { return m_socket.waitForClose(); }
    void close(bool reset = false) { m_socket.close(reset); }

    static uint32 adlerOf(const std::string& bytes)
    {
        return stdext::adler32(reinterpret_cast<const uint8*>(bytes.data()), uint32(bytes.size()));
    }

private:
    bool fill(std::size_t size)
    {
        return pumpUntil([&] {
                   m_buffer += m_socket.receiveAvailable();
                   return m_buffer.size() >= size || m_socket.peerClosed();
               }) &&
               m_buffer.size() >= size;
    }

    RawSocket m_socket;
    std::string m_buffer;
};
