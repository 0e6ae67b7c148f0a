#pragma once

#include "foundation/Position.h"
#include "game/world/WorldDeclarations.h"

#include <array>
#include <unordered_map>

// The tiles of a 32 × 32 square of one floor, all empty when the block is made.
class TileBlock
{
public:
    enum { Side = 32, Size = Side * Side };

    // the block of a map position on its floor
    static uint32 keyOf(const Position& pos) { return uint32(pos.y / Side) * 2048 + uint32(pos.x / Side); }
    static int indexOf(const Position& pos) { return pos.x % Side + (pos.y % Side) * Side; }

    TilePtr& at(const Position& pos) { return m_tiles[indexOf(pos)]; }
    const TilePtr& at(const Position& pos) const { return m_tiles[indexOf(pos)]; }
    const std::array<TilePtr, Size>& getTiles() const { return m_tiles; }

private:
    std::array<TilePtr, Size> m_tiles;
};

// The client's model of the world the server describes. So far its tiles: each floor a hash map
// of blocks, so that a sparse world of several floors costs memory only where tiles exist and
// a tile is found in constant time. Main thread only.
class Map
{
public:
    enum { FloorCount = 16 };

    // every tile released
    void terminate();

    // A new empty tile at a map position, in place of the one there; null off the map.
    TilePtr createTile(const Position& pos);
    TilePtr getOrCreateTile(const Position& pos);
    // null off the map and where no tile was made
    const TilePtr& getTile(const Position& pos) const;
    // Empties the tile and drops it when nothing on it is left to keep.
    void cleanTile(const Position& pos);
    // Tells those who show the map that the tile changed; drawableSetChanged: things, effects or
    // walkers came or went, not just their looks, and the minimap records the square again.
    void notifyTileUpdate(const Position& pos, bool drawableSetChanged);

private:
    std::array<std::unordered_map<uint32, TileBlock>, FloorCount> m_tileBlocks;
};

extern Map g_map;
