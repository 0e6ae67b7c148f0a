/*
 * Keeps the recorded squares in one hash map of blocks per floor and converts between squares and
 * screen pixels. Writers reach a block through blockAt, which makes it when needed and raises the
 * revision; readers use findBlock, which changes nothing. Drawing and the three conversions share
 * mapAreaRect and drawOffset, so a point on the screen is matched against the same layout that was
 * drawn.
 */
#include "game/world/Minimap.h"

#include "graphics/Painter.h"
#include "graphics/Texture.h"

#include <cmath>

Minimap g_minimap;

void Minimap::clean()
{
    // The blocks are freed here, so pointers got earlier from blockAt or findBlock dangle
    // afterwards. The revision goes on rising instead of restarting, or a kept drawing could match
    // a new, different state.
    for (Blocks& floor : m_blocks)
        floor.clear();
    ++m_revision;
}

void Minimap::updateTile(const Position& pos, const MinimapTile& record)
{
    // Tested before blockAt, so a square without a tile neither makes a block nor raises the
    // revision.
    if (record == MinimapTile()) return;
    MinimapBlock* block = blockAt(pos);
    if (!block) return;
    block->updateTile(pos.x, pos.y, record);
    // The mark decides whether writeQvmm saves the block.
    block->justSaw();
}

MinimapTile Minimap::getTile(const Position& pos) const
{
    const MinimapBlock* block = findBlock(pos);
    return block ? block->getTile(pos.x, pos.y) : MinimapTile();
}

MinimapBlock* Minimap::blockAt(const Position& pos)
{
    if (!pos.isMapPosition()) return nullptr;
    // whoever holds the block may change it
    ++m_revision;
    // A new key gets a null pointer first, filled on the next line. The block lives on the heap,
    // so its address holds when the hash map grows. The position test above must stay first, since
    // z indexes the floors unchecked.
    std::unique_ptr<MinimapBlock>& block = m_blocks[size_t(pos.z)][blockKey(pos)];
    if (!block) block = std::make_unique<MinimapBlock>();
    return block.get();
}

bool Minimap::hasBlockAt(const Position& pos) const
{
    return findBlock(pos) != nullptr;
}

const MinimapBlock* Minimap::findBlock(const Position& pos) const
{
    if (!pos.isMapPosition()) return nullptr;
    const Blocks& floor = m_blocks[size_t(pos.z)];
    const auto it = floor.find(blockKey(pos));
    return it == floor.end() ? nullptr : it->second.get();
}

Rect Minimap::mapAreaRect(const Rect& screenRect, const Position& mapCenter, float scale)
{
    // The width is cut and the height rounded up: 100 x 100 pixels at scale 3 show 33 x 34
    // squares. Around the centre 1000, 1000 both left and top are then 984.
    const int width = int(float(screenRect.width()) / scale);
    const int height = int(std::ceil(float(screenRect.height()) / scale));
    return Rect(mapCenter.x - (width - 1) / 2, mapCenter.y - (height - 1) / 2, ::Size(width, height));
}

Point Minimap::drawOffset(const Rect& mapArea, const Rect& screenRect, float scale)
{
    // For those 33 x 34 squares at scale 3 the drawing is 99 x 102 pixels, giving the offset 0, 1.
    // It turns negative when the squares leave more than a pixel free: 100 drawn pixels in 103
    // give -1.
    const ::Size drawn = mapArea.size() * scale;
    return Point((drawn.width() - screenRect.width()) / 2, (drawn.height() - screenRect.height()) / 2);
}

void Minimap::draw(const Rect& screenRect, const Position& mapCenter, float scale, const Color& color)
{
    if (screenRect.isEmpty()) return;
    const Rect mapArea = mapAreaRect(screenRect, mapCenter, scale);

    // Each return below has to restore this state, or the clip would stay on for later drawing.
    g_painter->saveState();
    g_painter->setColor(color);
    g_painter->drawFilledRect(screenRect);
    g_painter->resetColor();
    g_painter->setClipRect(screenRect);

    // below a pixel a block, the blocks would only blur into the background
    const float blockSide = MinimapBlock::Side * scale;
    // The test also keeps the loops below moving, because a block side above 1 carries px and py
    // at least one pixel further each step. The position test guards the floor index.
    if (blockSide <= 1 || !mapCenter.isMapPosition()) {
        g_painter->restoreSavedState();
        return;
    }

    // Rounds down to the block's border: 1000 becomes 960. The remainder keeps its sign, so -10
    // becomes 0; nothing is recorded left of the map.
    const int firstX = mapArea.left() - mapArea.left() % MinimapBlock::Side;
    const int firstY = mapArea.top() - mapArea.top() % MinimapBlock::Side;
    const Point off = drawOffset(mapArea, screenRect, scale);
    // The first block usually starts above and left of the rectangle, and the clip cuts it. With
    // left 1000 and firstX 960 at scale 2 it begins 80 pixels further left.
    const Point corner(screenRect.left() - int(scale * float(mapArea.left() - firstX)) - off.x,
                       screenRect.top() - int(scale * float(mapArea.top() - firstY)) - off.y);
    const int drawnSide = int(MinimapBlock::Side * scale);
    const Blocks& floor = m_blocks[size_t(mapCenter.z)];
    for (int y = firstY, py = corner.y; py < screenRect.bottom(); y += MinimapBlock::Side, py = int(py + blockSide)) {
        if (y < 0 || y > 65535) continue;
        for (int x = firstX, px = corner.x; px < screenRect.right();
             x += MinimapBlock::Side, px = int(px + blockSide)) {
            if (x < 0 || x > 65535) continue;
            const auto it = floor.find(blockKey(Position(x, y, mapCenter.z)));
            if (it == floor.end()) continue;
            // Marked textures are rebuilt here, so changed blocks out of view cost nothing. A
            // block without colours gives null and leaves the background.
            const TexturePtr& texture = it->second->getTexture();
            if (!texture) continue;
            texture->setSmooth(scale < 1.0f);
            g_painter->drawTexturedRect(Rect(px, py, ::Size(drawnSide, drawnSide)), texture);
        }
    }
    g_painter->restoreSavedState();
}

// Gives the middle of the square, or -1, -1 for another floor. With 100 pixels at scale 4 around x
// 1000, left is 988, so square 1000 lies at 12 * 4 + 2 = 50 from the rectangle's edge.
Point Minimap::getTilePoint(const Position& pos, const Rect& screenRect, const Position& mapCenter, float scale) const
{
    if (screenRect.isEmpty() || pos.z != mapCenter.z) return Point(-1, -1);
    const Rect mapArea = mapAreaRect(screenRect, mapCenter, scale);
    const Point off = drawOffset(mapArea, screenRect, scale);
    const int half = int(scale) / 2;
    return Point(int(scale * float(pos.x - mapArea.left())) + screenRect.left() - off.x + half,
                 int(scale * float(pos.y - mapArea.top())) + screenRect.top() - off.y + half);
}

Position Minimap::getTilePosition(const Point& point, const Rect& screenRect, const Position& mapCenter,
                                  float scale) const
{
    if (screenRect.isEmpty()) return Position();
    const Rect mapArea = mapAreaRect(screenRect, mapCenter, scale);
    const Point off = drawOffset(mapArea, screenRect, scale);
    // Undoes getTilePoint: in its example pixel 50 gives 50 / 4, cut to 12, and so square 1000
    // again.
    const int x = mapArea.left() + int(float(point.x - screenRect.left() + off.x) / scale);
    const int y = mapArea.top() + int(float(point.y - screenRect.top() + off.y) / scale);
    return Position(uint16(x), uint16(y), mapCenter.z);
}

Rect Minimap::getTileRect(const Position& pos, const Rect& screenRect, const Position& mapCenter, float scale) const
{
    if (screenRect.isEmpty() || pos.z != mapCenter.z) return Rect();
    // The side is 32 times the scale, so the rectangle reaches well past the one square it is
    // centred on: 64 pixels at scale 2.
    const int side = int(32 * scale);
    const Point point = getTilePoint(pos, screenRect, mapCenter, scale);
    return Rect(point.x - (side - 1) / 2, point.y - (side - 1) / 2, ::Size(side, side));
}

void Minimap::saveImage(const std::string&, const Rect&) {}
