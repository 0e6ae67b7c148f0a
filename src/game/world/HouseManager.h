#pragma once

#include "game/world/House.h"

#include <string>
#include <vector>

using HouseList = std::vector<HousePtr>;

// The houses of the map, no two with one id: the map file makes them from its house tiles, the
// houses file (loaded and saved by scripts) names and prices them. Main thread only.
class HouseManager
{
public:
    void clear() { m_houses.clear(); }

    // Updates the houses the file names, in place, and makes those it lacks; a failure is logged
    // and keeps what was read. Sorts in any case.
    void load(const std::string& fileName);
    // Into the write directory under the name; a failure is logged.
    void save(const std::string& fileName) const;

    HousePtr getHouse(uint32 id) const;
    // the first whose name is the text, byte for byte
    HousePtr getHouseByName(const std::string& name) const;
    // a house of an id already present is not added
    void addHouse(const HousePtr& house);
    void removeHouse(uint32 id);
    HouseList getHouseList() const { return m_houses; }
    HouseList filterHouses(uint32 townId) const;
    // by name, stable
    void sort();

private:
    void read(const std::string& fileName);

    HouseList m_houses;
};

extern HouseManager g_houses;
