/*
 * Keeps a spawn's centre, radius and creature places and moves them to and from a spawn element.
 * load() sets centre and radius before it reads the children, because addCreature() tests a place
 * against both. save() writes the attributes load() reads: x and y of a creature are offsets from
 * the centre, while z is the floor itself.
 */
#include "game/world/Spawn.h"

#include "foundation/Logger.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/xml.h"
#include "game/world/CreatureManager.h"
#include "game/world/CreatureType.h"
#include "game/world/WorldXml.h"

#include <cstdlib>
#include <string>

namespace
{

// the facings a spawn file may give; anything else faces north
Qrv::Direction facingOf(int value)
{
    return value >= Qrv::East && value <= Qrv::West ? Qrv::Direction(value) : Qrv::North;
}

} // namespace

bool Spawn::isInRange(const Position& pos) const
{
    // The range is a square, not a circle: radius 3 covers 7 by 7 squares. The differences are
    // taken in 64 bits, since two distant 32-bit coordinates could overflow. A negative radius
    // other than Unlimited admits nothing.
    const int radius = getRadius();
    if (radius == Unlimited) return true;
    const Position center = getCenterPos();
    return std::abs(int64(pos.x) - center.x) <= radius && std::abs(int64(pos.y) - center.y) <= radius;
}

CreatureTypeVector Spawn::getCreatures() const
{
    CreatureTypeVector types;
    types.reserve(m_creatures.size());
    // A type standing at two places appears twice, and the order is that of the hash map.
    for (const auto& [place, type] : m_creatures)
        types.push_back(type);
    return types;
}

void Spawn::addCreature(const Position& place, const CreatureTypePtr& type)
{
    if (!isInRange(place)) {
        g_logger.warning(stdext::format(
            "cannot place creature at %s (spawn's center position: %s, spawn radius: %d) (increment radius)",
            stdext::to_string(place), stdext::to_string(getCenterPos()), getRadius()));
        return;
    }
    m_creatures.try_emplace(place, type);
}

void Spawn::load(const TiXmlElement& element)
{
    const Position center(worldxml::number<int>(element, "centerx"), worldxml::number<int>(element, "centery"),
                          worldxml::number<int16>(element, "centerz"));
    setCenterPos(center);
    setRadius(worldxml::number<int>(element, "radius"));
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string& tag = child->ValueStr();
        // The throw leaves the centre, the radius and the creatures added so far in place.
        if (tag != "monster" && tag != "npc") throw stdext::exception(stdext::format("invalid spawn-subnode %s", tag));
        const CreatureTypePtr type = g_creatures.getCreatureByName(worldxml::text(*child, "name"));
        // A name that resolves to the null type is dropped here, before the setters below could
        // write into that type.
        if (type == g_creatures.getNullCreatureType()) continue;
        type->setSpawnTime(worldxml::number<int>(*child, "spawntime"));
        type->setDirection(facingOf(worldxml::number<int>(*child, "direction")));
        type->setRace(tag == "npc" ? CreatureRaceNpc : CreatureRaceMonster);
        // a file's offsets may overflow its centre: the sum is taken wide and then kept to 32 bits
        const Position place(int32(center.x + worldxml::number<int64>(*child, "x")),
                             int32(center.y + worldxml::number<int64>(*child, "y")),
                             worldxml::number<int16>(*child, "z"));
        addCreature(place, type);
    }
}

void Spawn::save(TiXmlElement& element) const
{
    const Position center = getCenterPos();
    stdext::setAttributeValue(element, "centerx", center.x);
    stdext::setAttributeValue(element, "centery", center.y);
    stdext::setAttributeValue(element, "centerz", center.z);
    stdext::setAttributeValue(element, "radius", getRadius());
    for (const auto& [place, type] : m_creatures) {
        // The raw pointer is handed over by LinkEndChild(), after which the parent element owns
        // and deletes it.
        auto* child = new TiXmlElement(type->getRace() == CreatureRaceNpc ? "npc" : "monster");
        worldxml::setText(*child, "name", type->getName());
        stdext::setAttributeValue(*child, "spawntime", type->getSpawnTime());
        stdext::setAttributeValue(*child, "direction", int(type->getDirection()));
        // With the centre at 100 a creature at 97 is written as -3, and load() adds it back to 97.
        // The difference is taken wide because it may not fit 32 bits, and load() reads it as
        // wide.
        stdext::setAttributeValue(*child, "x", int64(place.x) - center.x);
        stdext::setAttributeValue(*child, "y", int64(place.y) - center.y);
        stdext::setAttributeValue(*child, "z", place.z);
        element.LinkEndChild(child);
    }
}
