/*
 * Fills a house from two sides: setTile and addDoor attach the map's tiles and doors, while load
 * and save exchange its other attributes with an XML element. Tiles and doors are not written by
 * save. The id has to be set before setTile and load, as both use it.
 */
#include "game/world/House.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/xml.h"
#include "game/world/Item.h"
#include "game/world/Tile.h"
#include "game/world/WorldXml.h"

House::House(uint32 id, const std::string& name, const Position& entry)
{
    setId(id);
    setName(name);
    if (entry.isValid()) setEntry(entry);
}

void House::setTile(const TilePtr& tile)
{
    if (!tile) return;
    tile->setFlag(TileHouse);
    // The tile gets a copy of the id, so a later setId on the house doesn't reach tiles already
    // added.
    tile->setHouseId(getId());
    m_tiles.try_emplace(tile->getPosition(), tile);
}

TilePtr House::getTile(const Position& pos) const
{
    const auto found = m_tiles.find(pos);
    return found == m_tiles.end() ? nullptr : found->second;
}

void House::addDoor(const ItemPtr& door)
{
    if (!door) return;
    if (m_doors.size() >= MaxDoors) {
        g_logger.warning(stdext::format("house %d has too many doors", int(getId())));
        return;
    }
    // The id is the door's index in m_doors, so the 256th door gets 255, the largest that fits the
    // byte.
    door->setDoorId(uint8(m_doors.size()));
    m_doors.push_back(door);
}

void House::removeDoor(const ItemPtr& door)
{
    if (door) removeDoorById(door->getDoorId());
}

void House::removeDoorById(uint32 id)
{
    if (id >= m_doors.size())
        throw stdext::exception(stdext::format("Failed to remove door of id %d (would overflow), max id: %d", int(id),
                                               int(m_doors.size())));
    // The slot is emptied, not erased, because erasing would shift later doors away from their
    // ids. With three doors and id 1 removed, the next door gets 3; emptied slots are not reused
    // and still count towards MaxDoors.
    m_doors[id] = nullptr;
}

void House::load(const TiXmlElement& element)
{
    std::string name = worldxml::text(element, "name");
    if (name.empty()) name = stdext::format("Unnamed house #%lu", static_cast<unsigned long>(getId()));
    setName(name);
    setRent(worldxml::number<uint32>(element, "rent"));
    setSize(worldxml::number<uint32>(element, "size"));
    setTownId(worldxml::number<uint32>(element, "townid"));
    m_guildHall = worldxml::number<int>(element, "guildhall") == 1;
    // Set without the constructor's validity check, so loading replaces any earlier entry.
    setEntry(Position(worldxml::number<int32>(element, "entryx"), worldxml::number<int32>(element, "entryy"),
                      worldxml::number<int16>(element, "entryz")));
}

void House::save(TiXmlElement& element) const
{
    const Position entry = getEntry();
    // numbers go out as signed 32-bit values
    worldxml::setText(element, "name", getName());
    // An id above 2147483647 is written as a negative number: 4294967295 goes out as -1.
    stdext::setAttributeValue(element, "houseid", int32(getId()));
    stdext::setAttributeValue(element, "entryx", entry.x);
    stdext::setAttributeValue(element, "entryy", entry.y);
    stdext::setAttributeValue(element, "entryz", int32(entry.z));
    stdext::setAttributeValue(element, "rent", int32(getRent()));
    stdext::setAttributeValue(element, "townid", int32(getTownId()));
    stdext::setAttributeValue(element, "size", int32(getSize()));
    stdext::setAttributeValue(element, "guildhall", m_guildHall ? 1 : 0);
}
