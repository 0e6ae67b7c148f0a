/*
 * Fits a map view into a widget, converts between window points and map tiles, and paints the
 * spell aim. Zoom counts the wanted tile rows, and with an aspect ratio it gives the dimension the
 * view is asked to show. The map rect is derived from the padding rect whenever the geometry
 * changes; drawing, mouse lookup and aiming all measure from it. Zoom, ratio and rect therefore
 * have to be updated through the two update methods, which keep the view in step.
 */
#include "game/widgets/UIMap.h"

#include "foundation/qvml/QVMLNode.h"
#include "game/assets/LightView.h"
#include "game/world/Map.h"
#include "graphics/CoordsBuffer.h"
#include "graphics/Painter.h"
#include "ui/StyleKeys.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr float MinSpellAimRadius = 0.5f, MaxSpellAimRadius = 8.0f;
constexpr int RingSegments = 192;

struct Ring {
    // Pixels to either side of the aim's outline, so 3 makes a band 6 wide.
    float halfWidth;
    // earth, fire, water, the default
    std::array<Color, 4> colors;
};

constexpr Color rgba(int r, int g, int b, int a)
{
    return Color(uint8(r), uint8(g), uint8(b), uint8(a));
}

// outer, middle, inner
const std::array<Ring, 3> SpellAimRings = {{
    {3.0f, {rgba(50, 220, 95, 22), rgba(255, 55, 35, 22), rgba(40, 140, 255, 22), rgba(240, 245, 255, 22)}},
    {1.8f, {rgba(65, 235, 110, 48), rgba(255, 65, 40, 48), rgba(55, 160, 255, 48), rgba(245, 248, 255, 48)}},
    {0.8f, {rgba(80, 255, 125, 220), rgba(255, 75, 50, 220), rgba(70, 175, 255, 220), rgba(255, 255, 255, 220)}},
}};

// an odd count, one more when even
int odd(int value)
{
    return value % 2 == 0 ? value + 1 : value;
}

} // namespace

UIMap::UIMap() : m_mapView(new MapView)
{
    setDraggable(true);
    const Size& visible = m_mapView->getVisibleDimension();
    // Zoom and ratio have no initialisers in the class; they start from the view's own dimension.
    m_zoom = visible.height();
    m_aspectRatio = float(visible.width()) / float(visible.height());
    g_map.addMapView(m_mapView.get());
}

UIMap::~UIMap()
{
    // The destructor body runs before the members go, so the view is still alive while it is
    // unregistered.
    g_map.removeMapView(m_mapView.get());
}

void UIMap::drawSelf(Fw::DrawPane drawPane)
{
    UIWidget::drawSelf(drawPane);
    if (drawPane & Fw::ForegroundPane) {
        g_painter->setColor(Color::black);
        // The outline lies one pixel outside the map rect, in the margin updateMapSize leaves
        // within the padding.
        g_painter->drawBoundingRect(Rect(m_mapRect.topLeft() - Point(1, 1), m_mapRect.bottomRight() + Point(1, 1)), 1);
        // When both panes share one pass, the map is drawn just below, so nothing has to be
        // cleared for it.
        if (drawPane != Fw::BothPanes) {
            // the background pane's map shows through the foreground's transparent pixels
            const Painter::CompositionMode oldMode = g_painter->getCompositionMode();
            // Blending a transparent colour would change nothing; replacing writes the
            // transparency itself.
            g_painter->setCompositionMode(Painter::CompositionReplace);
            g_painter->setColor(Color::alpha);
            g_painter->drawFilledRect(m_mapRect);
            g_painter->setCompositionMode(oldMode);
        }
    }
    if (drawPane & Fw::BackgroundPane) {
        g_painter->setColor(Color::white);
        m_mapView->draw(m_mapRect);
        drawSpellAim();
    }
}

bool UIMap::setZoom(int zoom)
{
    // Fewer rows mean a closer view, so the zoom-in limit is the lower bound: with the defaults, 1
    // becomes 3 and 600 becomes 513.
    m_zoom = std::max(std::min(zoom, m_maxZoomOut), m_maxZoomIn);
    updateVisibleDimension();
    return false;
}

bool UIMap::zoomIn()
{
    // Row counts are rounded up to odd, so a step of 1 from 13 to 12 would still show 13. The step
    // is 1 only beside the limit: 4 goes to 3, and at 3 the call returns false.
    const int step = m_zoom - 2 >= m_maxZoomIn ? 2 : 1;
    if (m_zoom - step < m_maxZoomIn) return false;
    m_zoom -= step;
    updateVisibleDimension();
    return true;
}

bool UIMap::zoomOut()
{
    // Likewise 512 goes to 513 by a step of 1, and at 513 nothing changes.
    const int step = m_zoom + 2 <= m_maxZoomOut ? 2 : 1;
    if (m_zoom + step > m_maxZoomOut) return false;
    m_zoom += step;
    updateVisibleDimension();
    return true;
}

void UIMap::setVisibleDimension(const Size& visibleDimension)
{
    m_mapView->setVisibleDimension(visibleDimension);
    m_aspectRatio = float(visibleDimension.width()) / float(visibleDimension.height());
    if (m_keepAspectRatio) updateMapSize();
}

void UIMap::setKeepAspectRatio(bool enable)
{
    m_keepAspectRatio = enable;
    if (enable) {
        const Size& visible = m_mapView->getVisibleDimension();
        // While the ratio was free the view may have taken the widget's shape, so the stored ratio
        // is read afresh.
        m_aspectRatio = float(visible.width()) / float(visible.height());
    }
    updateMapSize();
}

void UIMap::setLimitVisibleRange(bool enable)
{
    m_limitVisibleRange = enable;
    updateVisibleDimension();
}

void UIMap::setAddLightMethod(bool add)
{
    if (const LightViewPtr& lights = m_mapView->getLightView())
        lights->setBlendMethod(add ? LightView::BlendAdd : LightView::BlendMax);
}

Position UIMap::getPosition(const Point& mousePos)
{
    if (!m_mapRect.contains(mousePos)) return Position();
    return m_mapView->getPosition(mousePos - m_mapRect.topLeft(), m_mapRect.size());
}

TilePtr UIMap::getTile(const Point& mousePos)
{
    Position pos = getPosition(mousePos);
    if (!pos.isValid()) return nullptr;
    const int first = m_mapView->getFirstVisibleFloor(), last = m_mapView->getLastVisibleFloor();
    Position onFirst = pos;
    // Stepping is done on a copy, so pos moves only on success. With pos on floor 7 and first at 5
    // it asks for 2 floors up, and the loop then has three tries, going down a floor after each
    // miss.
    if (onFirst.stepUpCovering(pos.z - first)) pos = onFirst;
    for (int z = first; z <= last; ++z) {
        if (const TilePtr& tile = g_map.getTile(pos); tile && tile->isClickable()) return tile;
        Position below = pos;
        if (below.stepDownCovering(1)) pos = below;
    }
    return nullptr;
}

void UIMap::setSpellAimRadius(float radius)
{
    // NaN needs its own case: its comparisons are all false, so clamp would let it through.
    m_spellAimRadius =
        std::isnan(radius) ? MinSpellAimRadius : std::clamp(radius, MinSpellAimRadius, MaxSpellAimRadius);
}

Rect UIMap::getSpellTileRect(const Position& pos)
{
    Rect rect = m_mapView->getTileRect(pos, m_mapRect.size());
    // The view answers relative to the map rect. An invalid rect stays as it is, so that callers
    // can test for it.
    if (rect.isValid()) rect.translate(m_mapRect.topLeft());
    return rect;
}

void UIMap::onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UIMap> keys = {
        {"multifloor", [](UIMap& map, const QVMLNode& n) { map.setMultifloor(n.valueAs<bool>()); }},
        {"auto-view-mode", [](UIMap& map, const QVMLNode& n) { map.setAutoViewMode(n.valueAs<bool>()); }},
        {"draw-texts", [](UIMap& map, const QVMLNode& n) { map.setDrawTexts(n.valueAs<bool>()); }},
        {"draw-lights", [](UIMap& map, const QVMLNode& n) { map.setDrawLights(n.valueAs<bool>()); }},
        {"animated", [](UIMap& map, const QVMLNode& n) { map.setAnimated(n.valueAs<bool>()); }},
    };
    UIWidget::onStyleApply(styleName, styleNode);
    if (isDestroyed()) return;
    readStyleKeys(*this, styleNode, keys);
}

void UIMap::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    UIWidget::onGeometryChange(oldRect, newRect);
    updateMapSize();
}

void UIMap::updateVisibleDimension()
{
    float ratio = m_aspectRatio;
    // Only an unlimited view with a free ratio follows the widget's shape; otherwise the stored
    // ratio holds.
    if (!m_limitVisibleRange && !m_keepAspectRatio && m_mapRect.isValid())
        ratio = float(m_mapRect.width()) / float(m_mapRect.height());
    // Zoom 12 at ratio 1.5 gives 18 by 12, raised to 19 by 13 so that one tile is in the middle.
    m_mapView->setVisibleDimension(Size(odd(int(ratio * float(m_zoom))), odd(m_zoom)));
    // This cannot loop: updateMapSize calls back only when the ratio is not kept.
    if (m_keepAspectRatio) updateMapSize();
}

void UIMap::updateMapSize()
{
    const Rect padding = getPaddingRect();
    const Rect area(padding.topLeft() + Point(1, 1), padding.bottomRight() - Point(1, 1));
    Size size = area.size();
    if (m_keepAspectRatio) {
        const Size wanted(int(float(m_zoom) * m_aspectRatio), m_zoom);
        if (wanted.width() != 0 && wanted.height() != 0) {
            // Full height is tried first, then full width. For 15 by 11 in an area of 480 by 400,
            // w = 6000 / 11 = 545 is too wide, so the size becomes 480 by 5280 / 15 = 352.
            const int w = wanted.width() * area.height() / wanted.height();
            size = w <= area.width() ? Size(w, area.height())
                                     : Size(area.width(), wanted.height() * area.width() / wanted.width());
        }
    }
    const Point center((padding.left() + padding.right()) / 2, (padding.top() + padding.bottom()) / 2);
    m_mapRect = Rect(center - Point((size.width() - 1) / 2, (size.height() - 1) / 2), size);
    m_mapView->optimizeForSize(size);
    if (!m_keepAspectRatio) updateVisibleDimension();
}

void UIMap::drawSpellAim()
{
    if (!m_spellAimPosition.isValid()) return;
    const Rect tile = getSpellTileRect(m_spellAimPosition);
    if (!tile.isValid()) return;
    const Color oldColor = g_painter->getColor();
    const Rect oldClip = g_painter->getClipRect();
    // The rings can reach past the map's edge, so they are clipped to it; the old clip and colour
    // return afterwards.
    g_painter->setClipRect(oldClip.isValid() ? oldClip.intersection(m_mapRect) : m_mapRect);
    const PointF center(float((tile.left() + tile.right()) / 2), float((tile.top() + tile.bottom()) / 2));
    // Radii follow the tile's sides: 2.5 on a 32 by 30 tile gives 80 by 75, an ellipse.
    const float rx = m_spellAimRadius * float(tile.width()), ry = m_spellAimRadius * float(tile.height());
    // With several flags set, earth wins over fire and fire over water.
    const size_t element = m_spellAimEarth ? 0 : m_spellAimFire ? 1 : m_spellAimWater ? 2 : 3;
    // The wide, faint bands go first and the thin, bright one last, on top.
    for (const Ring& ring : SpellAimRings)
        drawSpellAimRing(center, rx, ry, ring.halfWidth, ring.colors[element]);
    g_painter->setClipRect(oldClip);
    g_painter->setColor(oldColor);
}

void UIMap::drawSpellAimRing(const PointF& center, float rx, float ry, float halfWidth, const Color& color)
{
    const auto at = [&](double angle, float offset) {
        return Point(int(center.x) + int(std::round(std::cos(angle) * double(rx + offset))),
                     int(center.y) + int(std::round(std::sin(angle) * double(ry + offset))));
    };
    CoordsBuffer coords;
    for (int i = 0; i < RingSegments; ++i) {
        // One segment's a1 is computed just like the next one's a0, so neighbours share their
        // corners and leave no gap.
        const double a0 = 2.0 * M_PI * i / RingSegments, a1 = 2.0 * M_PI * (i + 1) / RingSegments;
        // Two triangles fill the strip between the outer and inner edge over 360 / 192 = 1.875
        // degrees.
        coords.addTriangle(at(a0, halfWidth), at(a1, halfWidth), at(a0, -halfWidth));
        coords.addTriangle(at(a0, -halfWidth), at(a1, halfWidth), at(a1, -halfWidth));
    }
    g_painter->setColor(color);
    g_painter->drawCoords(coords);
}
