#pragma once

#include "foundation/LuaObject.h"
#include "foundation/Position.h"
#include "foundation/stdext/indexed_storage.h"
#include "game/world/CreatureType.h"

#include <unordered_map>
#include <vector>

class TiXmlElement;

using CreatureTypeVector = std::vector<CreatureTypePtr>;

// A centre with a radius and the creatures the server places around it, for map editing: each
// place holds one creature type.
class Spawn : public LuaObject
{
public:
    enum { Unlimited = -1 };

    static SpawnPtr create() { return SpawnPtr(new Spawn); }

    void setRadius(int radius) { m_attribs.set(AttrRadius, radius); }
    int getRadius() const { return m_attribs.get<int>(AttrRadius); }
    void setCenterPos(const Position& pos) { m_attribs.set(AttrCenter, pos); }
    Position getCenterPos() const { return m_attribs.get<Position>(AttrCenter); }
    // within the radius of the centre on any floor
    bool isInRange(const Position& pos) const;

    CreatureTypeVector getCreatures() const;
    // A place out of range is refused with a warning; a taken one keeps its creature.
    void addCreature(const Position& place, const CreatureTypePtr& type);
    void removeCreature(const Position& place) { m_creatures.erase(place); }
    void clearCreatures() { m_creatures.clear(); }

    // One "spawn" element of the spawn file; a child that is no "monster" or "npc" throws.
    void load(const TiXmlElement& element);
    void save(TiXmlElement& element) const;

private:
    enum Attr : uint8 { AttrRadius = 0, AttrCenter = 1 };

    stdext::indexed_storage m_attribs;
    std::unordered_map<Position, CreatureTypePtr, PositionHasher> m_creatures;
};
