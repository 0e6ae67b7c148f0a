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

// The markers of binary-tree files (the item list and the map): a node starts with NodeStart and
// its type byte and ends with NodeEnd; a data byte that looks like a marker goes behind Escape.
constexpr unsigned char Escape = 0xFD;
constexpr unsigned char NodeStart = 0xFE;
constexpr unsigned char NodeEnd = 0xFF;

inline void addEscaped(std::string& out, const std::string& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= Escape) out += static_cast<char>(Escape);
        out += c;
    }
}

// A node from its start to its end: the type byte and the data escaped, then the nodes inside.
inline std::string treeNode(unsigned type, const std::string& data, const std::string& inside = {})
{
    std::string out(1, static_cast<char>(NodeStart));
    std::string bytes;
    addU8(bytes, type);
    addEscaped(out, bytes + data);
    return out + inside + static_cast<char>(NodeEnd);
}

} // namespace fixturegen
