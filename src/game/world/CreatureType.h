#pragma once

#include "foundation/LuaObject.h"
#include "foundation/Position.h"
#include "foundation/stdext/indexed_storage.h"
#include "game/assets/Outfit.h"
#include "game/world/WorldDeclarations.h"

#include <string>

enum CreatureRace : uint8 { CreatureRaceNpc = 0, CreatureRaceMonster = 1 };

enum CreatureTypeAttr : uint8 {
    CreatureTypeAttrName = 1,
    CreatureTypeAttrOutfit = 2,
    CreatureTypeAttrSpawnTime = 3,
    CreatureTypeAttrDirection = 4,
    CreatureTypeAttrRace = 5
};

// A monster or NPC as the server's files describe it, for map editing: its name and look, and
// what spawns of it share (spawn time, facing, race; the last spawn entry read of the name sets
// them).
class CreatureType : public LuaObject
{
public:
    static CreatureTypePtr create() { return CreatureTypePtr(new CreatureType); }

    // The one form in which names are compared: lower case, trimmed, each word capitalised.
    static std::string nameForm(std::string name);

    void setName(const std::string& name) { m_attribs.set(CreatureTypeAttrName, name); }
    std::string getName() const { return m_attribs.get<std::string>(CreatureTypeAttrName); }
    void setOutfit(const Outfit& outfit) { m_attribs.set(CreatureTypeAttrOutfit, outfit); }
    Outfit getOutfit() const { return m_attribs.get<Outfit>(CreatureTypeAttrOutfit); }
    void setSpawnTime(int time) { m_attribs.set(CreatureTypeAttrSpawnTime, time); }
    int getSpawnTime() const { return m_attribs.get<int>(CreatureTypeAttrSpawnTime); }
    void setDirection(Qrv::Direction direction) { m_attribs.set(CreatureTypeAttrDirection, direction); }
    Qrv::Direction getDirection() const { return m_attribs.get<Qrv::Direction>(CreatureTypeAttrDirection); }
    void setRace(CreatureRace race) { m_attribs.set(CreatureTypeAttrRace, race); }
    // an NPC when never set
    CreatureRace getRace() const { return m_attribs.get<CreatureRace>(CreatureTypeAttrRace); }

    // A creature to show: the name's form, the facing and the look.
    CreaturePtr cast() const;

private:
    stdext::indexed_storage m_attribs;
};
