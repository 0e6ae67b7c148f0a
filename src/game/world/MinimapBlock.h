#pragma once

#include "foundation/stdext/types.h"
#include "graphics/GraphicsDeclarations.h"

#include <array>

enum MinimapTileFlags : uint8 {
    MinimapTileWasSeen = 1,
    MinimapTileNotPathable = 2,
    MinimapTileNotWalkable = 4,
};

// What the minimap remembers of one square, in the three bytes the minimap file stores.
struct MinimapTile {
    uint8 flags = 0;
    // a palette index; 255 is no colour
    uint8 color = 255;
    // the ground speed in tens, rounded up
    uint8 speed = 10;

    // The record of a square seen on the map: its minimap colour, whether it can be walked on
    // with creatures ignored, whether a path may cross it, and its ground speed.
    static MinimapTile seen(uint8 color, bool walkable, bool pathable, int groundSpeed);

    bool hasFlag(MinimapTileFlags flag) const { return (flags & flag) != 0; }
    bool operator==(const MinimapTile& other) const = default;
};
static_assert(sizeof(MinimapTile) == 3, "the minimap file stores its records as they lie in memory");

// One 64 x 64 area of one floor, with a small texture of its colours for drawing.
class MinimapBlock
{
public:
    static constexpr int Side = 64;
    static constexpr int TileCount = Side * Side;
    // the bytes of the records as the file stores them
    static constexpr int TileBytes = TileCount * int(sizeof(MinimapTile));
    using Tiles = std::array<MinimapTile, TileCount>;

    // the index of a map square in its block
    static int tileIndex(int x, int y) { return (y % Side) * Side + x % Side; }

    const MinimapTile& getTile(int x, int y) const { return m_tiles[tileIndex(x, y)]; }
    // The texture is marked for a rebuild when the colour changes.
    void updateTile(int x, int y, const MinimapTile& tile);
    // every record at once, as a file gives them
    void setTiles(const Tiles& tiles);
    const Tiles& getTiles() const { return m_tiles; }

    // Draws go through it: rebuilds the texture when marked. Needs the graphics to be up.
    const TexturePtr& getTexture();
    bool mustUpdate() const { return m_mustUpdate; }
    void markForUpdate() { m_mustUpdate = true; }
    bool wasSeen() const { return m_wasSeen; }
    void justSaw() { m_wasSeen = true; }

private:
    void rebuildTexture();

    Tiles m_tiles{};
    TexturePtr m_texture;
    bool m_mustUpdate = true;
    bool m_wasSeen = false;
};
