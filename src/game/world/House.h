#pragma once

#include "foundation/LuaObject.h"
#include "foundation/Position.h"
#include "foundation/stdext/packed_attribute_map.h"
#include "game/world/Item.h"
#include "game/world/Tile.h"

#include <string>
#include <unordered_map>

class TiXmlElement;

// A house of the map: its tiles, entrance, rent, size, town and doors, and whether it is a guild
// hall. The map file gives its tiles, the houses file the rest.
class House : public LuaObject
{
public:
    // door ids are one byte in the map file
    enum { MaxDoors = 256 };

    House() = default;
    // the entry only when it is set
    House(uint32 id, const std::string& name, const Position& entry);
    static HousePtr create() { return HousePtr(new House); }

    void setId(uint32 id) { m_attribs.set(AttrId, id); }
    uint32 getId() const { return m_attribs.get<uint32>(AttrId); }
    void setName(const std::string& name) { m_attribs.set(AttrName, name); }
    std::string getName() const { return m_attribs.get<std::string>(AttrName); }
    void setTownId(uint32 id) { m_attribs.set(AttrTown, id); }
    uint32 getTownId() const { return m_attribs.get<uint32>(AttrTown); }
    void setEntry(const Position& pos) { m_attribs.set(AttrEntry, pos); }
    Position getEntry() const { return m_attribs.get<Position>(AttrEntry); }
    void setSize(uint32 size) { m_attribs.set(AttrSize, size); }
    uint32 getSize() const { return m_attribs.get<uint32>(AttrSize); }
    void setRent(uint32 rent) { m_attribs.set(AttrRent, rent); }
    uint32 getRent() const { return m_attribs.get<uint32>(AttrRent); }
    bool isGuildHall() const { return m_guildHall; }

    // Marks the tile as this house's; a position the house holds keeps its first tile.
    void setTile(const TilePtr& tile);
    TilePtr getTile(const Position& pos) const;

    // The door takes the next door id; past the 256th a door is refused with a warning.
    void addDoor(const ItemPtr& door);
    // by the door's id (0 without one)
    void removeDoor(const ItemPtr& door);
    // Empties the slot; an id never given throws.
    void removeDoorById(uint32 id);
    // the door of the id, null once removed or never given
    ItemPtr getDoor(uint32 id) const { return id < m_doors.size() ? m_doors[id] : nullptr; }

    // One "house" element of the houses file; the id must be set first.
    void load(const TiXmlElement& element);
    void save(TiXmlElement& element) const;

private:
    enum Attr : uint8 { AttrId = 0, AttrName = 1, AttrTown = 2, AttrEntry = 3, AttrSize = 4, AttrRent = 5 };

    stdext::packed_attribute_map<uint8> m_attribs;
    std::unordered_map<Position, TilePtr, PositionHasher> m_tiles;
    ItemVector m_doors;
    bool m_guildHall = false;
};
