#include "game/world/Map.h"

#include "foundation/RenderProfile.h"
#include "game/world/Minimap.h"
#include "game/world/Tile.h"

Map g_map;

namespace
{

const TilePtr noTile;

} // namespace

void Map::terminate()
{
    for (auto& blocks : m_tileBlocks)
        blocks.clear();
}

TilePtr Map::createTile(const Position& pos)
{
    if (!pos.isMapPosition()) return nullptr;
    const TilePtr tile(new Tile(pos));
    m_tileBlocks[pos.z][TileBlock::keyOf(pos)].at(pos) = tile;
    return tile;
}

TilePtr Map::getOrCreateTile(const Position& pos)
{
    if (const TilePtr& tile = getTile(pos)) return tile;
    return createTile(pos);
}

const TilePtr& Map::getTile(const Position& pos) const
{
    if (!pos.isMapPosition()) return noTile;
    const auto& blocks = m_tileBlocks[pos.z];
    const auto block = blocks.find(TileBlock::keyOf(pos));
    return block == blocks.end() ? noTile : block->second.at(pos);
}

void Map::cleanTile(const Position& pos)
{
    // held: what leaves the tile may look back at the map
    const TilePtr tile = getTile(pos);
    if (!tile) return;
    tile->clean();
    if (tile->canErase() && getTile(pos) == tile) m_tileBlocks[pos.z][TileBlock::keyOf(pos)].at(pos) = nullptr;
    notifyTileUpdate(pos, true);
}

void Map::notifyTileUpdate(const Position& pos, bool drawableSetChanged)
{
    if (!pos.isMapPosition()) return;
    if (!drawableSetChanged) {
        RenderProfile::count(RenderProfile::g_renderProfile.stats.effectCacheSkips);
        return;
    }
    // the minimap remembers what was seen; a square without a tile keeps its record
    const TilePtr& tile = getTile(pos);
    g_minimap.updateTile(pos, tile ? MinimapTile::seen(tile->getMinimapColorByte(), tile->isWalkable(true),
                                                       tile->isPathable(), tile->getGroundSpeed())
                                   : MinimapTile());
}
