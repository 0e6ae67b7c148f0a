/*
 * Holds the records of one block and turns their colours into a texture when a draw asks for it.
 * Writers only set a mark, which getTexture clears by rebuilding, so many changes between two
 * draws cost one rebuild.
 */
#include "game/world/MinimapBlock.h"

#include "foundation/Color.h"
#include "foundation/Image.h"
#include "graphics/Texture.h"

#include <algorithm>

MinimapTile MinimapTile::seen(uint8 color, bool walkable, bool pathable, int groundSpeed)
{
    MinimapTile tile;
    tile.color = color;
    tile.flags = MinimapTileWasSeen;
    if (!walkable) tile.flags |= MinimapTileNotWalkable;
    if (!pathable) tile.flags |= MinimapTileNotPathable;
    // 150 gives 15 and 151 gives 16; speeds above 2550 stay at 255, the most a byte holds.
    tile.speed = uint8(std::clamp((groundSpeed + 9) / 10, 0, 255));
    return tile;
}

void MinimapBlock::updateTile(int x, int y, const MinimapTile& tile)
{
    MinimapTile& stored = m_tiles[tileIndex(x, y)];
    // Flags and speed are not drawn, so their changes leave the texture alone.
    if (stored.color != tile.color) m_mustUpdate = true;
    stored = tile;
}

void MinimapBlock::setTiles(const Tiles& tiles)
{
    m_tiles = tiles;
    m_mustUpdate = true;
}

const TexturePtr& MinimapBlock::getTexture()
{
    if (m_mustUpdate) rebuildTexture();
    return m_texture;
}

void MinimapBlock::rebuildTexture()
{
    m_mustUpdate = false;
    const bool coloured =
        std::any_of(m_tiles.begin(), m_tiles.end(), [](const MinimapTile& tile) { return tile.color != 255; });
    // A null texture lets the draw skip a block without colours.
    if (!coloured) {
        m_texture = nullptr;
        return;
    }
    ImagePtr image(new Image(::Size(Side, Side)));
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const uint8 index = getTile(x, y).color;
            const Color color = index == 255 ? Color::alpha : Color::fromPaletteIndex(index);
            const uint8 pixel[4] = {color.r(), color.g(), color.b(), color.a()};
            image->setPixel(x, y, pixel);
        }
    // An existing texture is refilled, so holders of the pointer see the new colours.
    if (m_texture)
        m_texture->uploadPixels(image, true);
    else
        m_texture = TexturePtr(new Texture(image, true));
}
