// Minimap files as scripts hand them over: any bytes load or fail with one logged error, keeping
// the blocks read before it. What loads saves every block it made, and the saved file loads to
// the same blocks, which save to the same records again (in the order of the tables).
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/world/Minimap.h"

namespace
{

using fuzzsupport::check;

struct Record {
    Position origin;
    std::string squares;
    bool operator<(const Record& other) const { return origin < other.origin; }
    bool operator==(const Record& other) const = default;
};

unsigned u16At(const std::string& bytes, size_t at)
{
    check(at + 2 <= bytes.size());
    return uint8_t(bytes[at]) | unsigned(uint8_t(bytes[at + 1])) << 8;
}

// the records of a file the minimap saved, inflated, sorted by their origins
std::vector<Record> recordsOf(const std::string& file)
{
    check(file.compare(0, 4, "QVMM") == 0 && u16At(file, 4) == 22);
    std::vector<Record> records;
    for (size_t at = 22;;) {
        check(at + 5 <= file.size());
        const Position origin(int(u16At(file, at)), int(u16At(file, at + 2)), int16_t(uint8_t(file[at + 4])));
        if (origin == Position()) break;
        const unsigned length = u16At(file, at + 5);
        check(at + 7 + length <= file.size());
        std::string squares(MinimapBlock::TileBytes, '\0');
        uLongf size = uLongf(squares.size());
        check(uncompress(reinterpret_cast<Bytef*>(squares.data()), &size,
                         reinterpret_cast<const Bytef*>(file.data() + at + 7), length) == Z_OK);
        check(size == uLongf(MinimapBlock::TileBytes));
        records.push_back({origin, squares});
        at += 7 + length;
    }
    std::sort(records.begin(), records.end());
    return records;
}

std::string squaresOf(const Position& origin)
{
    check(g_minimap.hasBlockAt(origin));
    const MinimapBlock::Tiles& tiles = g_minimap.blockAt(origin)->getTiles();
    return std::string(reinterpret_cast<const char*>(tiles.data()), MinimapBlock::TileBytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzzsupport::mountScratchDirectory(), true);
    (void)ready;

    g_minimap.clean();
    check(g_resources.writeFileContents("/fuzz.qvmm", std::string(reinterpret_cast<const char*>(data), size)));
    // what a broken file gave before its error is saved like the rest
    g_minimap.loadQvmm("/fuzz.qvmm");

    g_minimap.saveQvmm("/saved.qvmm");
    const std::vector<Record> saved = recordsOf(g_resources.readFileContents("/saved.qvmm"));
    for (const Record& record : saved)
        check(squaresOf(record.origin) == record.squares && g_minimap.blockAt(record.origin)->wasSeen());

    g_minimap.clean();
    check(g_minimap.loadQvmm("/saved.qvmm"));
    g_minimap.saveQvmm("/again.qvmm");
    check(recordsOf(g_resources.readFileContents("/again.qvmm")) == saved);
    return 0;
}
