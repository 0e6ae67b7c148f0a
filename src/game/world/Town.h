/*
 * A plain record of one town's id, name and temple position, handled through TownPtr; the setters
 * store what they are given without checking it.
 */
#pragma once

#include "foundation/LuaObject.h"
#include "foundation/Position.h"
#include "game/world/WorldDeclarations.h"

#include <string>

// A town of the map with its temple, where its citizens wake.
class Town : public LuaObject
{
public:
    Town() = default;
    Town(uint32 id, const std::string& name, const Position& pos) : m_id(id), m_name(name), m_pos(pos) {}
    static TownPtr create() { return TownPtr(new Town); }

    // Belongs before TownManager::addTown: ids are compared when a town is added, and a later
    // change here is not compared.
    void setId(uint32 id) { m_id = id; }
    uint32 getId() const { return m_id; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    // the temple
    void setPos(const Position& pos) { m_pos = pos; }
    const Position& getPos() const { return m_pos; }

private:
    uint32 m_id = 0;
    std::string m_name;
    Position m_pos;
};
