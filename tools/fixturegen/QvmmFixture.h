#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Minimap files (QVMM): the head, block records of a head and deflated square records, the end
// marker. Written byte by byte here, so broken files are as easy to make as good ones.
namespace fixturegen
{

// the three bytes a square keeps: flags, colour, speed
using MinimapSquare = std::array<std::uint8_t, 3>;

struct QvmmRecord {
    unsigned x = 0;
    unsigned y = 0;
    unsigned floor = 7;
    // the bytes after the length
    std::string data;
    // what the head states; the data's size when not given
    std::optional<unsigned> length;
};

struct QvmmFile {
    std::string signature = "QVMM";
    unsigned version = 1;
    std::uint32_t flags = 0;
    std::string description = "QVMM 1.0";
    // what the head states; the end of the description when not given
    std::optional<unsigned> dataOffset;
    std::vector<QvmmRecord> records;
    bool endMarker = true;
};

std::string qvmmFile(const QvmmFile& file);

// The 4096 squares of a block in their file order, square (x, y) of the block from square(x, y).
std::string minimapSquares(const std::function<MinimapSquare(int x, int y)>& square);
// zlib's stream of the bytes at the level given
std::string deflated(const std::string& bytes, int level = 3);
// A seen block of patches of grass, earth, stone and water, with walls and slower ground,
// different for each seed: as compressible as explored land.
std::string terrainSquares(unsigned seed);
// the record of a block with those squares
QvmmRecord blockRecord(unsigned x, unsigned y, unsigned floor, const std::string& squares);

} // namespace fixturegen
