/*
 * Assembles PNG bytes by hand: pixel rows are made raw, compressed with zlib, then wrapped in
 * chunks that append to one growing string. Chunk calls chain and are written in call order
 * without checks, so a test can leave chunks out, misorder them or give them odd fields. Lengths
 * and checksums are still computed from what is passed.
 */
#pragma once

// PNG files built by hand, for the codec's and the image's tests: the cases no encoder writes.

#include "foundation/stdext/types.h"
#include "support/ByteText.h"

#include <zlib.h>

#include <functional>
#include <ostream>
#include <string>

inline std::string zlibCompress(const std::string& raw)
{
    // compress() takes size as the room available and writes back the bytes used, so the string
    // starts at the worst case and is cut afterwards.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    out.resize(size);
    return out;
}

struct Rgba {
    uint8 r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

inline void PrintTo(const Rgba& c, std::ostream* os)
{
    *os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

// Rows of 8-bit RGBA pixels with filter byte 0, ready to compress.
inline std::string rgbaRows(uint32 width, uint32 height, const std::function<Rgba(uint32, uint32)>& pixel)
{
    std::string raw;
    for (uint32 y = 0; y < height; ++y) {
        // With its filter byte a row is 1 + 4 * width bytes, so a 2x3 image gives 3 * 9 = 27.
        raw += '\0';
        for (uint32 x = 0; x < width; ++x) {
            Rgba c = pixel(x, y);
            raw += {char(c.r), char(c.g), char(c.b), char(c.a)};
        }
    }
    return raw;
}

inline std::string solid(uint32 width, uint32 height, Rgba c)
{
    return zlibCompress(rgbaRows(width, height, [c](uint32, uint32) { return c; }));
}

// Builds PNG files chunk by chunk, for the cases no encoder would write.
struct PngFile {
    std::string bytes = "\x89PNG\r\n\x1a\n";

    PngFile& chunk(const std::string& type, const std::string& data)
    {
        // The length counts the data alone while the CRC covers type and data: IEND has length 0
        // but a CRC over its four letters.
        std::string body = type + data;
        bytes += be32(uint32(data.size())) + body +
                 be32(uint32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
        return *this;
    }
    PngFile& ihdr(uint32 width, uint32 height, uint8 depth = 8, uint8 colorType = 6, uint8 interlace = 0)
    {
        return chunk("IHDR",
                     be32(width) + be32(height) + std::string{char(depth), char(colorType), 0, 0, char(interlace)});
    }
    PngFile& actl(uint32 frames, uint32 plays = 0) { return chunk("acTL", be32(frames) + be32(plays)); }
    PngFile& fctl(uint32 w, uint32 h, uint32 x, uint32 y, uint8 dispose = 0, uint8 blend = 0, uint16 num = 1,
                  uint16 den = 10)
    {
        return chunk("fcTL", be32(sequence++) + be32(w) + be32(h) + be32(x) + be32(y) + be16(num) + be16(den) +
                                 std::string{char(dispose), char(blend)});
    }
    PngFile& idat(const std::string& compressed) { return chunk("IDAT", compressed); }
    PngFile& fdat(const std::string& compressed) { return chunk("fdAT", be32(sequence++) + compressed); }
    PngFile& iend() { return chunk("IEND", ""); }

    // Shared by fcTL and fdAT, while IDAT takes no number: fctl, idat, fctl, fdat are numbered 0,
    // none, 1, 2.
    uint32 sequence = 0;
};
