/*
 * Saves the map's non-empty tiles to a compact binary file and adds the tiles of such a file back
 * to a map. The reader and the writer mirror each other field by field, so a change to one needs
 * the same change in the other. Errors travel as stdext::exception up to the two Map methods,
 * which log them. Loading works straight on the map, without a rollback.
 */
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/GameLink.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "game/world/WorldFile.h"

#include <limits>

// The map cache (QRVM): a head naming the thing-type file, the client version and the world, then
// one record per tile (its position and its items' client ids and counts) up to an end record.
namespace
{

// The array also holds a terminating zero, which is why the writer passes a length of 4.
constexpr char Magic[] = "QRVM";
constexpr uint16 Version = 1;
// Stands where the next item id would, so no item can be stored under this id.
constexpr uint16 ItemsEnd = 0xFFFF;
// the end record's position
constexpr uint16 EndX = 0xFFFF, EndY = 0xFFFF;
constexpr uint8 EndZ = 0xFF;
// the widest count the record keeps
constexpr int MaxCount = std::numeric_limits<uint8>::max();
static_assert(MaxCount == 255, "the warning names it");

[[noreturn]] void fail(const char* what)
{
    throw stdext::exception(what);
}

void readQrvm(Map& map, const std::string& fileName)
{
    const FileStreamPtr file = g_resources.openFile(fileName);
    file->cache();
    if (file->readBytes(4) != Magic) fail("invalid qrvm file");
    // The offset of the first tile record. Seeking to it below skips whatever is left of the head.
    const uint16 dataStart = file->getU16();
    const uint16 version = file->getU16();
    // Read only to move on to the next field, like the strings and the client version below.
    file->getU32();
    if (version != Version) fail("qrvm version not supported");
    file->getString();
    const uint32 datSignature = file->getU32();
    file->getU16();
    file->getString();
    if (datSignature != g_things.getDatSignature())
        g_logger.warning("qrvm map loaded was created with a different dat signature");

    file->seek(dataStart);
    for (;;) {
        const uint16 x = file->getU16();
        const uint16 y = file->getU16();
        const uint8 z = file->getU8();
        // All three parts must match; a record that shares only some of them is still a tile.
        if (x == EndX && y == EndY && z == EndZ) break;
        const Position pos(x, y, z);
        // null off the map: the record's items are read and dropped
        const TilePtr tile = map.createTile(pos);
        // Advances only for items that are added: if the second of three is invalid, the others
        // get positions 0 and 1.
        int stackPos = 0;
        for (uint16 id = file->getU16(); id != ItemsEnd; id = file->getU16()) {
            // Read before any item is skipped, otherwise the count would be taken as part of the
            // next id.
            const uint8 count = file->getU8();
            const ItemPtr item = Item::create(id);
            item->setCount(count);
            if (!tile || !item->isValid()) continue;
            tile->addThing(item, stackPos++);
        }
        // Once per record, after its items are in place.
        map.notifyTileUpdate(pos, true);
    }
    file->close();
}

void writeQrvm(const Map& map, const std::string& fileName)
{
    const FileStreamPtr file = worldfile::create(fileName);
    file->cache();
    file->write(Magic, 4);
    // A placeholder at offset 4, right after the magic, filled in once the length of the head is
    // known.
    file->addU16(0);
    file->addU16(Version);
    file->addU32(0);
    file->addString("QRVM 1.0");
    file->addU32(g_things.getDatSignature());
    file->addU16(uint16(g_versions.getClientVersion()));
    file->addString(GameLink::installed().getWorldName());
    const uint32 dataStart = file->tell();
    file->seek(4);
    file->addU16(uint16(dataStart));
    // Back to the end of the head: after the patch the file stands at offset 6, and the tiles
    // would overwrite the version and what follows.
    file->seek(dataStart);

    for (int z = 0; z < Map::FloorCount; ++z) {
        for (const TilePtr& tile : map.getTiles(z)) {
            if (tile->isEmpty()) continue;
            const Position& pos = tile->getPosition();
            file->addU16(uint16(pos.x));
            file->addU16(uint16(pos.y));
            file->addU8(uint8(pos.z));
            for (const ItemPtr& item : tile->getItems()) {
                int count = item->getCountOrSubType();
                // Capped, not cut to its low byte: a count of 300 is saved as 255, where the bare
                // cast would give 44.
                if (count > MaxCount) {
                    g_logger.warning(stdext::format("item count %d at %s saved as 255", count, stdext::to_string(pos)));
                    count = MaxCount;
                }
                file->addU16(uint16(item->getId()));
                file->addU8(uint8(count));
            }
            file->addU16(ItemsEnd);
        }
    }
    file->addU16(EndX);
    file->addU16(EndY);
    file->addU8(EndZ);
    file->flush();
    file->close();
}

} // namespace

// On false the map keeps the tiles read before the failure.
bool Map::loadQrvm(const std::string& fileName)
{
    try {
        readQrvm(*this, fileName);
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("failed to load QRVM map: %s", e.what()));
        return false;
    }
}

// A failure is only logged; the caller gets no result to test.
void Map::saveQrvm(const std::string& fileName)
{
    try {
        writeQrvm(*this, fileName);
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("failed to save QRVM map: %s", e.what()));
    }
}
