#pragma once

#include "foundation/stdext/types.h"

namespace stdext
{

// Little-endian 32-bit access to raw bytes, independent of the host's byte order and alignment.
inline uint32 read_u32_le(const uint8* bytes)
{
    return static_cast<uint32>(bytes[0]) | static_cast<uint32>(bytes[1]) << 8 | static_cast<uint32>(bytes[2]) << 16 |
           static_cast<uint32>(bytes[3]) << 24;
}

inline int32 read_i32_le(const uint8* bytes)
{
    return static_cast<int32>(read_u32_le(bytes));
}

inline void write_u32_le(uint8* bytes, uint32 value)
{
    bytes[0] = static_cast<uint8>(value);
    bytes[1] = static_cast<uint8>(value >> 8);
    bytes[2] = static_cast<uint8>(value >> 16);
    bytes[3] = static_cast<uint8>(value >> 24);
}

} // namespace stdext
