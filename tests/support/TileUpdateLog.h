/*
 * Keeps map notifications in two separate lists for a test to compare after it has acted on g_map;
 * the order between a tile update and a centre change is not kept.
 */
#pragma once

#include "foundation/Position.h"
#include "game/world/Map.h"
#include "game/world/MapObserver.h"

#include <vector>

// A view of g_map that writes down what it is told, registered for its life.
class TileUpdateLog : public MapObserver
{
public:
    struct Update {
        Position pos;
        bool drawableSetChanged;
        bool operator==(const Update&) const = default;
    };

    TileUpdateLog() { g_map.addMapView(this); }
    ~TileUpdateLog() override { g_map.removeMapView(this); }
    // No copies: a copy would not be registered, yet its destructor would still call
    // removeMapView.
    TileUpdateLog(const TileUpdateLog&) = delete;
    TileUpdateLog& operator=(const TileUpdateLog&) = delete;

    void onTileUpdate(const Position& pos, bool drawableSetChanged) override
    {
        updates.push_back({pos, drawableSetChanged});
    }
    void onMapCenterChange(const Position& pos) override { centers.push_back(pos); }

    std::vector<Update> updates;
    std::vector<Position> centers;
};
