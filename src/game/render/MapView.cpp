/*
 * Turns a camera and a visible size into the tiles to draw, and converts between widget points and
 * map positions. updateGeometry picks tile size, view mode and frame buffer size together; setters
 * that alter the picture mark the tile cache stale, so several calls before a frame cost one
 * rebuild. updateVisibleTilesCache then takes the floor range from the camera and lists drawable
 * tiles from the lowest floor up, an order the drawing code relies on. Both conversions go through
 * framebufferSourceRect, so they agree with what the widget shows.
 */
#include "game/render/MapView.h"

#include "foundation/Logger.h"
#include "game/assets/LightView.h"
#include "game/assets/ShaderManager.h"
#include "game/world/Effect.h"
#include "game/world/Map.h"
#include "graphics/FrameBuffer.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr int GroundFloor = 7, LastFloor = 15;
// what the draw area holds beyond the visible one: a tile left and up, two right and down
constexpr int DrawMargin = 3;
// Ascending, because updateGeometry walks up from the smallest and stops at the first size that
// does not fit.
constexpr std::array<int, 6> TileSizes = {1, 2, 4, 8, 16, 32};

// every huge view visits the same order of the same draw area
std::vector<Point> g_spiral;

// The tile size sets the finest mode allowed and the tile count can only make it coarser. At 32
// pixels, 15 by 11 tiles (165) give NearView and 2000 tiles MidView; at 16 pixels the same 165
// tiles start at MidView. Below 8 pixels it is HugeView whatever the count.
MapView::ViewMode viewModeFor(int tileSize, int area)
{
    const auto byArea = [area](MapView::ViewMode smallest) {
        if (smallest == MapView::NearView && area <= 1024) return MapView::NearView;
        if (smallest <= MapView::MidView && area <= 4096) return MapView::MidView;
        if (area <= 16384) return MapView::FarView;
        return MapView::HugeView;
    };
    if (tileSize == 32) return byArea(MapView::NearView);
    if (tileSize == 16) return byArea(MapView::MidView);
    if (tileSize == 8) return byArea(MapView::FarView);
    return MapView::HugeView;
}

// The cell of the draw area that holds the camera: 18 by 14 cells give (8, 6).
Point centerOffsetOf(const Size& drawDimension)
{
    return Point(int(0.5f * float(drawDimension.width())) - 1, int(0.5f * float(drawDimension.height())) - 1);
}

} // namespace

MapView::MapView()
{
    // The frame buffer and the optimized size have to be there before setVisibleDimension, which
    // goes on to updateGeometry and uses both.
    m_frameBuffer = g_framebuffers.createFrameBuffer();
    const AwareRange& range = g_map.getAwareRange();
    m_optimizedSize = Size(range.left + range.right + 1, range.top + range.bottom + 1) * 32.0f;
    setVisibleDimension(Size(15, 11));
    m_shader = g_shaders.getDefaultMapShader();
}

MapView::~MapView() = default;

void MapView::onTileUpdate(const Position&, bool drawableSetChanged)
{
    // A change that leaves the set of drawable tiles alone needs just a redraw of the cached list.
    // During an interrupted huge-view pass that list holds the latest slice alone, and cleaning
    // the buffer would lose the earlier ones, so the pass starts over.
    if (drawableSetChanged || m_resumeIndex > 0)
        requestCacheUpdate();
    else {
        m_mustDrawVisibleTilesCache = true;
        m_mustCleanFramebuffer = true;
    }
}

void MapView::onMapCenterChange(const Position&)
{
    requestCacheUpdate();
}

void MapView::setVisibleDimension(const Size& visibleDimension)
{
    if (visibleDimension == m_visibleDimension) return;
    // Odd sides put the camera on a middle tile and make the draw sides even (15 + 3 = 18), which
    // the offset arithmetic in getPosition and getTileRect counts on.
    if (visibleDimension.width() % 2 != 1 || visibleDimension.height() % 2 != 1) {
        g_logger.logWithTraceback(Fw::LogError, "visible dimension must be odd", "MapView::setVisibleDimension");
        return;
    }
    if (visibleDimension.width() <= 2 || visibleDimension.height() <= 2) {
        g_logger.logWithTraceback(Fw::LogError, "reach max zoom in", "MapView::setVisibleDimension");
        return;
    }
    updateGeometry(visibleDimension, m_optimizedSize);
}

void MapView::optimizeForSize(const Size& size)
{
    updateGeometry(m_visibleDimension, size);
}

// Works on locals until the tile size is known, so a failure leaves the old geometry whole.
void MapView::updateGeometry(const Size& visibleDimension, const Size& optimizedSize)
{
    const int maxTextureSize = g_graphics.getMaxTextureSize();
    int tileSize = 0;
    // Takes the first size whose visible area exceeds the optimized one on both sides, or else the
    // largest that fits a texture. For 15 by 11 tiles and 400 by 300 pixels, 16 gives 240 by 176
    // and the loop goes on; 32 gives 480 by 352 and it stops.
    for (const int candidate : TileSizes) {
        const int width = (visibleDimension.width() + DrawMargin) * candidate;
        const int height = (visibleDimension.height() + DrawMargin) * candidate;
        if (width > maxTextureSize || height > maxTextureSize) break;
        tileSize = candidate;
        if (optimizedSize.width() < visibleDimension.width() * candidate &&
            optimizedSize.height() < visibleDimension.height() * candidate)
            break;
    }
    if (tileSize == 0) {
        g_logger.logWithTraceback(Fw::LogError, "reached max zoom out", "MapView::updateGeometry");
        return;
    }
    if (m_autoViewMode) {
        m_viewMode = viewModeFor(tileSize, visibleDimension.width() * visibleDimension.height());
        // In automatic mode the far and huge views show a single floor.
        m_multifloor = m_viewMode <= MidView;
    }
    m_visibleDimension = visibleDimension;
    m_tileSize = tileSize;
    m_drawDimension = Size(visibleDimension.width() + DrawMargin, visibleDimension.height() + DrawMargin);
    m_virtualCenterOffset = m_visibleCenterOffset = centerOffsetOf(m_drawDimension);
    m_optimizedSize = optimizedSize;
    m_frameBuffer->resize(Size(m_drawDimension.width() * tileSize, m_drawDimension.height() * tileSize));
    requestCacheUpdate();
}

void MapView::setAutoViewMode(bool enable)
{
    m_autoViewMode = enable;
    if (enable) updateGeometry(m_visibleDimension, m_optimizedSize);
}

void MapView::setViewMode(ViewMode viewMode)
{
    m_viewMode = viewMode;
    requestCacheUpdate();
}

void MapView::lockVisibleFloor(int floor)
{
    m_lockedFirstVisibleFloor = floor;
    requestCacheUpdate();
}

void MapView::unlockVisibleFloor()
{
    m_lockedFirstVisibleFloor = -1;
    requestCacheUpdate();
}

void MapView::setCameraPosition(const Position& pos)
{
    m_follow = false;
    m_customCameraPosition = pos;
    requestCacheUpdate();
}

void MapView::followCreature(const CreaturePtr& creature)
{
    m_follow = true;
    m_followingCreature = creature;
    requestCacheUpdate();
}

Position MapView::getCameraPosition()
{
    if (isFollowingCreature()) return m_followingCreature->getPosition();
    return m_customCameraPosition;
}

// Works on the custom camera, in pixels of a 32-pixel tile whatever m_tileSize is. An offset of
// -70 moves the camera two tiles back and leaves -6.
void MapView::movePixels(int dx, int dy)
{
    m_moveOffset += Point(dx, dy);
    // whole tiles move the camera; the rest stays as the picture's shift, with the dividend's sign
    const int tilesX = m_moveOffset.x / 32, tilesY = m_moveOffset.y / 32;
    // Less than a tile needs no new cache: framebufferSourceRect applies the shift when the frame
    // is copied.
    if (tilesX == 0 && tilesY == 0) return;
    m_customCameraPosition = m_customCameraPosition.translated(tilesX, tilesY);
    m_moveOffset = Point(m_moveOffset.x % 32, m_moveOffset.y % 32);
    requestCacheUpdate();
}

void MapView::setDrawLights(bool enable)
{
    // Keeps m_lightView non-null exactly while m_drawLights is set, which draw depends on. The
    // cache update requested below also cleans the buffer, and with that sizes a new light view
    // before its first use.
    if (enable != m_drawLights) m_lightView = enable ? LightViewPtr(new LightView) : nullptr;
    m_drawLights = enable;
    requestCacheUpdate();
}

void MapView::setMultifloor(bool enable)
{
    m_multifloor = enable;
    requestCacheUpdate();
}

void MapView::setAnimated(bool animated)
{
    m_animated = animated;
    requestCacheUpdate();
}

void MapView::setDrawFlags(int flags)
{
    m_drawFlags = flags;
    requestCacheUpdate();
}

// Starts from the highest floor the camera's depth allows and lowers that limit wherever a tile
// above the camera or beside it blocks the view. A blocking tile on floor 6 over a camera on floor
// 7 gives 7.
int MapView::computeFirstVisibleFloor()
{
    if (m_lockedFirstVisibleFloor != -1) return std::clamp(m_lockedFirstVisibleFloor, 0, LastFloor);
    const Position camera = getCameraPosition();
    if (!camera.isValid()) return GroundFloor;
    if (!m_multifloor) return std::clamp(int(camera.z), 0, LastFloor);
    // Underground the view reaches two floors up but not past floor 8: a camera on 9 starts at 8,
    // one on 12 at 10. From floor 7 or above it starts at 0.
    int first = camera.z > GroundFloor ? std::max(camera.z - 2, GroundFloor + 1) : 0;
    for (int ix = -1; ix <= 1 && first < camera.z; ++ix)
        for (int iy = -1; iy <= 1 && first < camera.z; ++iy) {
            if (ix != 0 && iy != 0) continue;
            const Position pos = camera.translated(ix, iy);
            const bool lookPossible = g_map.isLookPossible(pos);
            // A neighbour counts if one can look through it; the camera's own cell is tested
            // regardless.
            if ((ix != 0 || iy != 0) && !lookPossible) continue;
            Position upper = pos, covering = pos;
            // Climbs two columns at once: upper goes straight up, covering along the diagonal that
            // overlaps this cell on screen. Floors above the limit found so far cannot lower it
            // further, so the climb ends there.
            while (covering.stepUpCovering(1) && upper.z > 0) {
                upper.z -= 1;
                if (upper.z < first) break;
                if (const TilePtr& tile = g_map.getTile(upper); tile && tile->blocksFloorView(!lookPossible)) {
                    first = upper.z + 1;
                    break;
                }
                if (const TilePtr& tile = g_map.getTile(covering); tile && tile->blocksFloorView(lookPossible)) {
                    first = covering.z + 1;
                    break;
                }
            }
        }
    return std::clamp(first, 0, LastFloor);
}

int MapView::computeLastVisibleFloor()
{
    if (!m_multifloor) return computeFirstVisibleFloor();
    const Position camera = getCameraPosition();
    // From the surface nothing below floor 7 shows; underground two more floors do, so camera
    // floor 14 gives 16, cut to 15. A locked floor further down extends the range to itself.
    int last = !camera.isValid() || camera.z <= GroundFloor ? GroundFloor : camera.z + 2;
    if (m_lockedFirstVisibleFloor > last) last = m_lockedFirstVisibleFloor;
    return std::min(last, int(LastFloor));
}

std::vector<Point> MapView::spiralOrder(const Size& drawDimension)
{
    const int w = drawDimension.width(), h = drawDimension.height();
    const int cx = w / 2, cy = h / 2;
    std::vector<Point> order;
    order.reserve(size_t(std::max(w * h, 0)));
    const auto inside = [&](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; };
    // The start is the camera's cell, the same one centerOffsetOf yields for even sides.
    if (inside(cx - 1, cy - 1)) order.emplace_back(cx - 1, cy - 1);
    // a strip from (x0, y0) to (x1, y1), x outer, y inner, clipped to the draw area
    const auto strip = [&](int x0, int x1, int y0, int y1) {
        for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x)
            for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
                order.emplace_back(x, y);
    };
    for (int k = 1;; ++k) {
        // the ring's bounds: x from cx - k - 1 to cx + k - 1, y from cy - 1 - k to cy + k - 1
        if (cx - k - 1 < 0 && cx + k - 1 >= w && cy - 1 - k < 0 && cy + k - 1 >= h) break;
        // Top, right, bottom, left: each strip leaves one corner to a neighbouring strip, so no
        // cell comes twice. Ring 1 is four strips of two, 8 cells; in 18 by 14 cells the last ring
        // is 9, clipped to its right column.
        strip(cx - k - 1, cx + k - 2, cy - 1 - k, cy - 1 - k);
        strip(cx + k - 1, cx + k - 1, cy - 1 - k, cy + k - 2);
        strip(cx - k, cx + k - 1, cy + k - 1, cy + k - 1);
        strip(cx - k - 1, cx - k - 1, cy - k, cy + k - 1);
    }
    return order;
}

bool MapView::cellPosition(const Position& camera, const Point& cell, int z, Position& pos) const
{
    pos = camera.translated(cell.x - m_virtualCenterOffset.x, cell.y - m_virtualCenterOffset.y);
    return pos.stepUpCovering(camera.z - z);
}

// A start of 0 rebuilds everything. A higher start keeps the floor range and the picture already
// in the buffer, and collects just the next slice to draw on top.
void MapView::updateVisibleTilesCache(int start)
{
    if (start == 0) {
        m_cachedFirstVisibleFloor = computeFirstVisibleFloor();
        m_cachedLastVisibleFloor = std::max(computeLastVisibleFloor(), m_cachedFirstVisibleFloor);
        m_cachedFloorVisibleCreatures.clear();
        m_cachedVisibleTiles.clear();
        m_mustCleanFramebuffer = true;
        m_mustDrawVisibleTilesCache = true;
        m_mustUpdateVisibleTilesCache = false;
        m_resumeIndex = 0;
    } else
        m_mustCleanFramebuffer = false;

    const Position camera = getCameraPosition();
    if (!camera.isValid()) return;

    m_cachedVisibleTiles.clear();
    m_mustDrawVisibleTilesCache = true;
    m_resumeIndex = 0;
    if (m_viewMode == HugeView && start == 0) g_spiral = spiralOrder(m_drawDimension);

    bool stopped = false;
    for (int z = m_cachedLastVisibleFloor; z >= m_cachedFirstVisibleFloor && !stopped; --z)
        stopped = !cacheFloor(camera, z, start);
    // A finished pass has to go back to 0, since draw takes an index above 0 as a pass still to be
    // continued.
    if (!stopped) m_resumeIndex = 0;

    if (start == 0 && m_viewMode == NearView) m_cachedFloorVisibleCreatures = g_map.getSightSpectators(camera, false);
}

bool MapView::cacheFloor(const Position& camera, int z, int start)
{
    Position pos;
    if (m_viewMode != HugeView) {
        const int w = m_drawDimension.width(), h = m_drawDimension.height();
        // Walks the diagonals from the top left to the bottom right; diagonal 2 is (0,2), (1,1),
        // (2,0). Tiles are drawn in list order, so a tile comes after those left of it and above
        // it and may overlap them.
        for (int d = 0; d <= w + h - 2; ++d)
            for (int ix = std::max(d - h, 0), iy = d - ix; iy >= 0 && ix < w; ++ix, --iy) {
                if (!cellPosition(camera, Point(ix, iy), z, pos)) continue;
                const TilePtr& tile = g_map.getTile(pos);
                // Tiles wholly hidden by the floors shown above are left out here, which saves
                // drawing them.
                if (tile && tile->isDrawable() && !g_map.isCompletelyCovered(pos, m_cachedFirstVisibleFloor))
                    m_cachedVisibleTiles.push_back(tile);
            }
        return true;
    }
    // The member itself is the counter, so a stop at the limit leaves it on the first unvisited
    // cell, where the next frame resumes. Cells without a drawable tile do not count towards the
    // limit.
    for (m_resumeIndex = start; m_resumeIndex < int(g_spiral.size()); ++m_resumeIndex) {
        if (m_cachedVisibleTiles.size() > size_t(MaxTilesPerPass)) return false;
        if (!cellPosition(camera, g_spiral[m_resumeIndex], z, pos)) continue;
        const TilePtr& tile = g_map.getTile(pos);
        if (tile && tile->isDrawable()) m_cachedVisibleTiles.push_back(tile);
    }
    return true;
}

Point MapView::positionToPoint(const Position& position, const Position& camera) const
{
    // A floor above the camera's is drawn one cell left and up per level: with the camera on 7,
    // the tile at (+1, +1) on floor 6 lands on the camera's own cell.
    const int dz = position.z - camera.z;
    return Point((position.x - camera.x + dz + m_virtualCenterOffset.x) * m_tileSize,
                 (position.y - camera.y + dz + m_virtualCenterOffset.y) * m_tileSize);
}

Rect MapView::framebufferSourceRect(const Size& destSize)
{
    const float scaleFactor = float(m_tileSize) / 32.0f;
    // Skips the margin tile at the left and top: (18 - 15 - 1) / 2 = 1 tile. The glide and the
    // scroll rest are in 32-pixel units, hence the scaling.
    Point offset(int(0.5f * float(m_drawDimension.width() - m_visibleDimension.width() - 1)) * m_tileSize,
                 int(0.5f * float(m_drawDimension.height() - m_visibleDimension.height() - 1)) * m_tileSize);
    if (isFollowingCreature()) offset += m_followingCreature->getGlideOffset() * scaleFactor;
    if (m_moveOffset != Point()) offset += m_moveOffset * scaleFactor;
    const Size visible(m_visibleDimension.width() * m_tileSize, m_visibleDimension.height() * m_tileSize);
    Size source = visible;
    if (destSize.width() != 0 && destSize.height() != 0) {
        // Crops the visible area to the destination's proportions, centred, so the copy is not
        // stretched. For 480 by 352 shown in 800 by 600, w is 469 and 5 pixels go at the left; for
        // 1000 by 500, w would be 704, so the height is cut to 240 instead.
        const int w = destSize.width() * visible.height() / destSize.height();
        source = w <= visible.width() ? Size(w, visible.height())
                                      : Size(visible.width(), destSize.height() * visible.width() / destSize.width());
    }
    return Rect(offset + Point((visible.width() - source.width()) / 2, (visible.height() - source.height()) / 2),
                source);
}

Position MapView::getPosition(const Point& point, const Size& mapSize)
{
    const Position camera = getCameraPosition();
    if (!camera.isValid()) return Position();
    const Rect src = framebufferSourceRect(mapSize);
    const float sx = float(src.width()) / float(mapSize.width());
    const float sy = float(src.height()) / float(mapSize.height());
    const Point pixel(int(float(point.x) * sx) + src.left(), int(float(point.y) * sy) + src.top());
    const Point tile(pixel.x / m_tileSize, pixel.y / m_tileSize);
    // With even draw sides this is the tile minus the centre offset. In an unscrolled 480 by 352
    // view, point (0, 0) is pixel (32, 32), tile (1, 1), and so (-7, -5) from the camera.
    const Point d =
        m_visibleCenterOffset - Point(m_drawDimension.width(), m_drawDimension.height()) + tile + Point(2, 2);
    // Tested in 64 bits before a Position is built, so a point past the map's west or north edge
    // gives an invalid one.
    if (int64(camera.x) + d.x < 0 || int64(camera.y) + d.y < 0) return Position();
    return Position(camera.x + d.x, camera.y + d.y, camera.z);
}

Rect MapView::getTileRect(const Position& position, const Size& mapSize)
{
    const Position camera = getCameraPosition();
    if (!camera.isValid() || position.z != camera.z) return Rect();
    const Rect src = framebufferSourceRect(mapSize);
    // The reverse of getPosition: the camera's tile is cell (8, 6), which in an unscrolled 480 by
    // 352 view gives a 32-pixel rect at (224, 160), the middle.
    const Point tile = Point(position.x - camera.x, position.y - camera.y) - m_visibleCenterOffset +
                       Point(m_drawDimension.width() - 2, m_drawDimension.height() - 2);
    const Point p = Point(tile.x * m_tileSize, tile.y * m_tileSize) - src.topLeft();
    const float sx = float(mapSize.width()) / float(src.width());
    const float sy = float(mapSize.height()) / float(src.height());
    return Rect(int(std::round(float(p.x) * sx)), int(std::round(float(p.y) * sy)),
                Size(int(std::round(sx * float(m_tileSize))), int(std::round(sy * float(m_tileSize)))));
}
