#pragma once

// tests of binary content compare error texts too
#include "support/ThrownBy.h"

#include "foundation/stdext/bytes.h"

#include <initializer_list>
#include <string>

// Binary content written as byte values: bytes({0xFE, 0x00, 0xFF}).
inline std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}

// Integers as bytes: little-endian as files and the network have them, big-endian as PNG has them.
template <typename T, bool BigEndian> std::string integerBytes(T value)
{
    std::string text(sizeof(T), '\0');
    uint8* at = reinterpret_cast<uint8*>(text.data());
    if constexpr (BigEndian)
        stdext::write_be(at, value);
    else
        stdext::write_le(at, value);
    return text;
}

inline std::string le16(uint16 value)
{
    return integerBytes<uint16, false>(value);
}
inline std::string le32(uint32 value)
{
    return integerBytes<uint32, false>(value);
}
inline std::string le64(uint64 value)
{
    return integerBytes<uint64, false>(value);
}
inline std::string be16(uint16 value)
{
    return integerBytes<uint16, true>(value);
}
inline std::string be32(uint32 value)
{
    return integerBytes<uint32, true>(value);
}
