#pragma once

#include "game/world/Town.h"

#include <string>
#include <vector>

using TownList = std::vector<TownPtr>;

// The towns of the map, no two with one id. Lookups that miss answer the null town (id 0, no
// name, no temple) until clear drops it: scripts then get nil. Main thread only.
class TownManager
{
public:
    TownManager();

    // a fresh null town and no towns
    void init();
    // no towns, and no null town from now on
    void clear();

    const TownPtr& getTown(uint32 id) const;
    const TownPtr& getTownByName(const std::string& name) const;
    // a town of an id already present is not added
    void addTown(const TownPtr& town);
    void removeTown(uint32 id);
    TownList getTowns() const { return m_towns; }
    // by name, stable
    void sort();

private:
    TownList m_towns;
    TownPtr m_nullTown;
};

extern TownManager g_towns;
