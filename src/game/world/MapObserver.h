#pragma once

#include "foundation/Position.h"

// Those who show the map (its views) hear of its changes through this.
class MapObserver
{
public:
    virtual ~MapObserver() = default;

    // drawableSetChanged: things came or went, not just their looks
    virtual void onTileUpdate(const Position& pos, bool drawableSetChanged) = 0;
    virtual void onMapCenterChange(const Position& pos) = 0;
};
