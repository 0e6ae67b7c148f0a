/*
 * Writes minimap files and the block data that goes in them. terrainSquares or a caller's own
 * function yields raw squares through minimapSquares, blockRecord deflates them into a record, and
 * qvmmFile puts the records between head and end marker.
 */
#include "tools/fixturegen/QvmmFixture.h"

#include "tools/fixturegen/Bytes.h"

#include <zlib.h>

#include <stdexcept>

namespace fixturegen
{

std::string qvmmFile(const QvmmFile& file)
{
    std::string out = file.signature;
    // The 10 is the fields around the signature and description: offset 2, version 2, flags 4,
    // text length 2. The defaults give 4 + 10 + 8 = 22.
    const unsigned dataOffset = file.dataOffset.value_or(unsigned(out.size() + 10 + file.description.size()));
    addU16(out, dataOffset);
    addU16(out, file.version);
    addU32(out, file.flags);
    addU16(out, unsigned(file.description.size()));
    out += file.description;
    for (const QvmmRecord& record : file.records) {
        addU16(out, record.x);
        addU16(out, record.y);
        addU8(out, record.floor);
        addU16(out, record.length.value_or(unsigned(record.data.size())));
        out += record.data;
    }
    if (file.endMarker) {
        addU16(out, 65535);
        addU16(out, 65535);
        addU8(out, 255);
    }
    return out;
}

// Rows come one after another, three bytes a square, so square (1, 2) starts at byte (2 * 64 + 1)
// * 3 = 387.
std::string minimapSquares(const std::function<MinimapSquare(int x, int y)>& square)
{
    std::string out;
    out.reserve(64 * 64 * 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (const std::uint8_t byte : square(x, y))
                addU8(out, byte);
    return out;
}

std::string deflated(const std::string& bytes, int level)
{
    // The largest size the stream can need; compress2 replaces it with the real one, to which the
    // string is then cut.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  uLong(bytes.size()), level) != Z_OK)
        throw std::runtime_error("zlib failed");
    out.resize(size);
    return out;
}

std::string terrainSquares(unsigned seed)
{
    // grass, earth, stone, water: palette colours with their speeds in tens
    static constexpr std::uint8_t colours[4] = {24, 121, 86, 40};
    static constexpr std::uint8_t speeds[4] = {15, 16, 11, 10};
    return minimapSquares([seed](int x, int y) {
        // Dividing by 8 gives all squares of an 8 × 8 patch the same ground.
        unsigned mix = unsigned(x / 8) * 73856093u ^ unsigned(y / 8) * 19349663u ^ seed * 83492791u;
        // Folds high bits into the low two, the only ones the remainder by 4 looks at.
        mix ^= mix >> 13;
        const unsigned ground = mix % 4;
        // a few scattered walls, and water nobody walks
        const unsigned noise = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u ^ seed) % 23;
        std::uint8_t flags = 1;
        std::uint8_t colour = colours[ground];
        // About one square in 23 is a wall and keeps its ground's speed. Seed 0 makes square (0,
        // 0) one: flags 7, colour 129, speed 15.
        if (noise == 0) {
            flags |= 2 | 4;
            colour = 129;
        } else if (ground == 3) {
            flags |= 4;
        }
        return MinimapSquare{flags, colour, speeds[ground]};
    });
}

QvmmRecord blockRecord(unsigned x, unsigned y, unsigned floor, const std::string& squares)
{
    return QvmmRecord{x, y, floor, deflated(squares), std::nullopt};
}

} // namespace fixturegen
