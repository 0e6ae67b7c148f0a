#pragma once

// XTEA as it is usually written: one 8-byte block after the other, each word little-endian, the
// round keys worked out inside the rounds. What the program's own cipher must match byte for byte.
#include "foundation/stdext/bytes.h"
#include "foundation/stdext/types.h"

#include <array>
#include <cstddef>

namespace xtea_reference
{

constexpr uint32 Delta = 0x9E3779B9;

inline void encipher(uint8* data, std::size_t size, const std::array<uint32, 4>& key)
{
    for (std::size_t offset = 0; offset + 8 <= size; offset += 8) {
        uint32 v0 = stdext::read_le<uint32>(data + offset);
        uint32 v1 = stdext::read_le<uint32>(data + offset + 4);
        uint32 sum = 0;
        for (int i = 0; i < 32; ++i) {
            v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
            sum += Delta;
            v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        }
        stdext::write_le(data + offset, v0);
        stdext::write_le(data + offset + 4, v1);
    }
}

inline void decipher(uint8* data, std::size_t size, const std::array<uint32, 4>& key)
{
    for (std::size_t offset = 0; offset + 8 <= size; offset += 8) {
        uint32 v0 = stdext::read_le<uint32>(data + offset);
        uint32 v1 = stdext::read_le<uint32>(data + offset + 4);
        uint32 sum = Delta * 32;
        for (int i = 0; i < 32; ++i) {
            v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
            sum -= Delta;
            v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        }
        stdext::write_le(data + offset, v0);
        stdext::write_le(data + offset + 4, v1);
    }
}

} // namespace xtea_reference
