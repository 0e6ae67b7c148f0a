#pragma once

#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "game/world/Town.h"
#include "game/world/TownManager.h"
#include "support/ItemNodes.h"

#include <set>
#include <string>
#include <vector>

// What g_map's tiles with things, its waypoints and the towns hold, as the map file keeps them:
// each tile's flags (those of flagMask), house and item nodes in stack order; tiles and waypoints
// sorted, towns in their order. Two maps that give the same lines save the same.
inline std::vector<std::string> mapContents(uint32 flagMask = 0xFFFFFFFF)
{
    std::set<std::string> places;
    for (const TilePtr& tile : g_map.getTiles(-1)) {
        if (tile->isEmpty()) continue;
        std::string text = stdext::format("tile %s flags %x house %u:", stdext::to_string(tile->getPosition()),
                                          tile->getFlags() & flagMask, tile->getHouseId());
        for (const ItemPtr& item : tile->getItems())
            text += " " + itemnodes::write(item);
        places.insert(text);
    }
    for (const auto& [pos, name] : g_map.getWaypoints())
        places.insert(stdext::format("waypoint %s %s", name, stdext::to_string(pos)));
    std::vector<std::string> lines(places.begin(), places.end());
    for (const TownPtr& town : g_towns.getTowns())
        lines.push_back(
            stdext::format("town %u %s %s", town->getId(), town->getName(), stdext::to_string(town->getPos())));
    return lines;
}
