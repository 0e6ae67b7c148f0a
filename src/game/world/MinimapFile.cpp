/*
 * Saves and loads the blocks as separately compressed records, and colours unseen squares from an
 * image. The public functions call the private readers and writers and turn their stdext
 * exceptions into a log line, with false as the result of a load. A file is a header, then for
 * each block its corner, floor, compressed length and data, then an end marker in place of a
 * corner. Both loaders fill blocks through blockAt, so the revision rises and drawings are
 * renewed.
 */
#include "foundation/Image.h"
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "game/world/Minimap.h"

#include <zlib.h>

#include <algorithm>
#include <unordered_map>

// The QVMM file, and the colouring of unseen squares from a picture.
namespace
{

constexpr char Signature[] = "QVMM";
constexpr uint16 Version = 1;
// zlib's bound for the records of one block
constexpr uLong MaxCompressedSize = 12304;
// 12288 is 64 x 64 records of three bytes, and the 3 is 12288 / 4096 from zlib's formula. A change
// of the record or block size needs a new bound, as both buffers below rely on it.
static_assert(MaxCompressedSize == 12288 + 3 + 13, "compressBound of 12288 bytes");
constexpr int CompressionLevel = 3;
// The end marker cannot be mistaken for a saved block: corners are multiples of 64, at most 65472,
// and floors stay below 16.
constexpr uint16 EndX = 65535, EndY = 65535;
constexpr uint8 EndFloor = 255;

[[noreturn]] void fail(const char* what)
{
    throw stdext::exception(what);
}

// the colour times the factor, each channel saturating at full
Color scaled(const Color& color, float factor)
{
    const auto channel = [factor](float value) { return std::clamp(value * factor, 0.0f, 1.0f); };
    return Color(channel(color.rF()), channel(color.gF()), channel(color.bF()), channel(color.aF()));
}

} // namespace

bool Minimap::loadQvmm(const std::string& fileName)
{
    try {
        readQvmm(fileName);
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("failed to load QVMM minimap: %s", e.what()));
        return false;
    }
}

void Minimap::readQvmm(const std::string& fileName)
{
    const FileStreamPtr file = g_resources.openFile(fileName);
    file->cache();
    if (file->readBytes(4) != Signature) fail("invalid QVMM file");
    const uint16 dataOffset = file->getU16();
    if (file->getU16() != Version) fail("QVMM version not supported");
    file->getU32();
    file->getString();
    // Blocks start where the header says, not where reading stopped, so a longer header would
    // still load. The number and the text before are read and dropped.
    file->seek(dataOffset);

    uint8 compressed[MaxCompressedSize];
    MinimapBlock::Tiles tiles;
    for (;;) {
        const uint16 x = file->getU16();
        const uint16 y = file->getU16();
        const uint8 floor = file->getU8();
        // Has to come before the length is read, since no length follows the marker.
        if (x == EndX && y == EndY && floor == EndFloor) break;
        const Position pos(x, y, floor);
        // blockAt makes the same test, so past this line it cannot return null.
        if (!pos.isMapPosition()) fail("invalid floor or position in QVMM minimap");
        const uint16 length = file->getU16();
        // The length comes from the file and must fit the buffer before anything is read into it.
        if (length == 0 || length > MaxCompressedSize) fail("invalid compressed block size in QVMM minimap");
        // a block cut short by the end of the file is as broken as one that does not inflate
        uLongf size = MinimapBlock::TileBytes;
        if (file->read(compressed, 1, length) != length ||
            uncompress(reinterpret_cast<Bytef*>(tiles.data()), &size, compressed, length) != Z_OK ||
            size != uLongf(MinimapBlock::TileBytes))
            fail("invalid compressed data in QVMM minimap");
        MinimapBlock* block = blockAt(pos);
        // Replaces the whole block, squares recorded earlier in this run included. The mark after
        // it makes the next save keep the block.
        block->setTiles(tiles);
        block->justSaw();
    }
    file->close();
}

void Minimap::saveQvmm(const std::string& fileName)
{
    try {
        writeQvmm(fileName);
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("failed to save QVMM minimap: %s", e.what()));
    }
}

void Minimap::writeQvmm(const std::string& fileName)
{
    const FileStreamPtr file = g_resources.createFile(fileName);
    file->cache();
    file->write(Signature, 4);
    // Holds the place of the data offset, known only once the text is written; the seek to 4, just
    // past the signature, fills it in.
    file->addU16(0);
    file->addU16(Version);
    file->addU32(0);
    file->addString("QVMM 1.0");
    const uint32 dataOffset = file->tell();
    file->seek(4);
    file->addU16(uint16(dataOffset));
    file->seek(dataOffset);

    Bytef compressed[MaxCompressedSize];
    for (int floor = 0; floor < Floors; ++floor) {
        for (const auto& [key, block] : m_blocks[size_t(floor)]) {
            // Blocks coloured only from a picture are not saved. Once one of their squares is
            // seen, the whole block is, picture colours included.
            if (!block->wasSeen()) continue;
            // Turns the key back into the corner: square 1000, 2000 has the key 31 * 1024 + 15 =
            // 31759, which gives 960, 1984.
            const Position origin = blockOrigin(key, floor);
            // Set anew for each block, because compress2 overwrites it with the length used. At
            // most 12304, it fits the 16 bits written below.
            uLongf length = MaxCompressedSize;
            if (compress2(compressed, &length, reinterpret_cast<const Bytef*>(block->getTiles().data()),
                          MinimapBlock::TileBytes, CompressionLevel) != Z_OK)
                fail("failed to compress a minimap block");
            file->addU16(uint16(origin.x));
            file->addU16(uint16(origin.y));
            file->addU8(uint8(floor));
            file->addU16(uint16(length));
            file->write(compressed, uint32(length));
        }
    }
    file->addU16(EndX);
    file->addU16(EndY);
    file->addU8(EndFloor);
    file->flush();
    file->close();
}

bool Minimap::loadImage(const std::string& fileName, const Position& topLeft, float colorFactor)
{
    try {
        readImage(fileName, topLeft, colorFactor);
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("failed to load QVMM minimap: %s", e.what()));
        return false;
    }
}

void Minimap::readImage(const std::string& fileName, const Position& topLeft, float colorFactor)
{
    // A factor this small, or a negative one, would turn the picture black, so it counts as no
    // scaling.
    if (colorFactor <= 0.01f) colorFactor = 1.0f;
    const ImagePtr image = Image::load(fileName);
    if (!image) throw stdext::exception(stdext::format("unable to load image '%s'", stdext::log_excerpt(fileName)));

    // Pixels that fall on this palette index after scaling are skipped, and their squares stay as
    // they were.
    const int water = Color("#3300cc").toPaletteIndex();
    // pictures hold few distinct colours
    std::unordered_map<uint32, int> indices;
    for (int y = 0; y < image->getHeight(); ++y) {
        for (int x = 0; x < image->getWidth(); ++x) {
            const uint8* pixel = image->getPixel(x, y);
            if (pixel[3] == 0) continue;
            const uint32 value =
                uint32(pixel[0]) | uint32(pixel[1]) << 8 | uint32(pixel[2]) << 16 | uint32(pixel[3]) << 24;
            const auto [known, fresh] = indices.try_emplace(value, 0);
            // The palette search runs once for each distinct pixel value; the 0 above is only a
            // placeholder.
            if (fresh) known->second = scaled(Color::fromPixel(value), colorFactor).toPaletteIndex();
            if (known->second == water) continue;
            // squares beyond the map's edge are left out, not wrapped onto the other edge
            const int64 squareX = int64(topLeft.x) + x, squareY = int64(topLeft.y) + y;
            if (squareX < 0 || squareX > 65534 || squareY < 0 || squareY > 65534) continue;
            const Position pos(int32(squareX), int32(squareY), topLeft.z);
            MinimapBlock* block = blockAt(pos);
            if (!block) continue;
            MinimapTile tile = block->getTile(pos.x, pos.y);
            // What was seen on the map wins over the picture.
            if (tile.hasFlag(MinimapTileWasSeen)) continue;
            tile.color = uint8(known->second);
            // The square stays unseen, so a later picture or the map itself can still replace the
            // colour. The speed of the record is kept.
            tile.flags = 0;
            block->updateTile(pos.x, pos.y, tile);
        }
    }
}
