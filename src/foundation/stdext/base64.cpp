/*
 * Converts bytes to base64 text and back by packing 24 bits into a uint32 and cutting them up
 * again, three bytes against four characters. The encoder indexes Alphabet and the decoder inverts
 * it through value_of, so a change to one needs the same change in the other.
 */
#include "foundation/stdext/base64.h"

#include "foundation/stdext/types.h"

namespace stdext
{

namespace
{

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value_of(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string base64_encode(std::string_view data)
{
    std::string text;
    text.reserve((data.size() + 2) / 3 * 4);
    // Through uint8 first: a negative char would sign-extend and overwrite its neighbours' bits in
    // the group.
    const auto byte = [&](std::size_t i) { return static_cast<uint32>(static_cast<uint8>(data[i])); };
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const uint32 group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6)
            text += Alphabet[(group >> shift) & 0x3F];
    }
    const std::size_t rest = data.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: "M" (0x4D) gives the values 19 and 16, so "TQ==".
        uint32 group = byte(i) << 16;
        if (rest == 2) group |= byte(i + 1) << 8;
        text += Alphabet[(group >> 18) & 0x3F];
        text += Alphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? Alphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::string base64_decode(std::string_view text)
{
    std::string data;
    data.reserve(text.size() / 4 * 3 + 2);
    uint32 group = 0;
    int count = 0;
    for (const char c : text) {
        const int value = value_of(c);
        if (value < 0) break;
        group = group << 6 | static_cast<uint32>(value);
        if (++count == 4) {
            data += static_cast<char>(group >> 16);
            data += static_cast<char>(group >> 8);
            data += static_cast<char>(group);
            group = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, one byte and 4 spare; three hold 18, two bytes and 2 spare, so
    // "TWE=" gives "Ma". A single leftover character has too few bits for a byte and is dropped.
    if (count == 2) {
        data += static_cast<char>(group >> 4);
    } else if (count == 3) {
        data += static_cast<char>(group >> 10);
        data += static_cast<char>(group >> 2);
    }
    return data;
}

} // namespace stdext
