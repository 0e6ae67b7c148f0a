#pragma once

#include "foundation/Position.h"

// The tile area a writer of the map file has open: the 256 × 256 tiles of one floor from a base
// whose x and y are multiples of 256. Tiles come in the map's order, so an area may open again.
class MapFileArea
{
public:
    enum { Side = 256 };

    // Whether pos lies outside the open area, or none is open; pos's area is the open one after.
    bool enter(const Position& pos);
    bool isOpen() const { return m_open; }
    const Position& getBase() const { return m_base; }

private:
    Position m_base;
    bool m_open = false;
};
