#pragma once

#include <cstdint>
#include <string>

// Little-endian bytes appended to a file under construction: the generator writes its files
// itself, apart from the readers and writers it tests.
namespace fixturegen
{

inline void addU8(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
}
inline void addU16(std::string& out, unsigned value)
{
    addU8(out, value);
    addU8(out, value >> 8);
}
inline void addU32(std::string& out, std::uint32_t value)
{
    addU16(out, value & 0xFFFF);
    addU16(out, value >> 16);
}

} // namespace fixturegen
