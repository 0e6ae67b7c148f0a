#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace stdext
{

// What memmove does, for the few bytes of a tag or a short value, where calling the library
// costs more than the copy: up to 32 bytes go in at most four words from both ends, all of them
// read before any is written, so that the two ranges may overlap.
inline void move_bytes(void* to, const void* from, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    const auto load = [](const unsigned char* at, auto word) {
        std::memcpy(&word, at, sizeof(word));
        return word;
    };
    const auto store = [](unsigned char* at, auto word) { std::memcpy(at, &word, sizeof(word)); };
    // the short ones first, which most are
    if (size < 8) {
        if (size >= 4) {
            const uint32_t a = load(in, uint32_t{});
            const uint32_t d = load(in + size - 4, uint32_t{});
            store(out, a);
            store(out + size - 4, d);
        } else if (size > 0) {
            const unsigned char a = in[0];
            const unsigned char b = in[size / 2];
            const unsigned char c = in[size - 1];
            out[0] = a;
            out[size / 2] = b;
            out[size - 1] = c;
        }
    } else if (size <= 16) {
        const uint64_t a = load(in, uint64_t{});
        const uint64_t d = load(in + size - 8, uint64_t{});
        store(out, a);
        store(out + size - 8, d);
    } else if (size <= 32) {
        const uint64_t a = load(in, uint64_t{});
        const uint64_t b = load(in + 8, uint64_t{});
        const uint64_t c = load(in + size - 16, uint64_t{});
        const uint64_t d = load(in + size - 8, uint64_t{});
        store(out, a);
        store(out + 8, b);
        store(out + size - 16, c);
        store(out + size - 8, d);
    } else {
        std::memmove(out, in, size);
    }
}

} // namespace stdext
