/*
 * Keeps a camera position and a zoom, and turns them into a view of g_minimap and into the places
 * of child widgets hooked to map squares. Both setters store the new value, update the layout and
 * only then raise their event, so a script handler finds the children already moved. The
 * coordinate queries and the drawing hand the same padding rect, camera and scale to g_minimap, so
 * anchors and picture agree. Drawing goes through an off-screen picture that is rendered again
 * only when one of its inputs has changed.
 */
#include "game/widgets/UIMinimap.h"

#include "game/assets/GameValueCasts.h"
#include "game/widgets/UIMapAnchorLayout.h"
#include "game/world/Minimap.h"
#include "graphics/FrameBuffer.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/Graphics.h"
#include "graphics/Painter.h"
#include "script/LuaInterface.h"
#include "ui/StyleKeys.h"

#include <cmath>

UIMinimap::UIMinimap()
{
    setLayout(UILayoutPtr(new UIMapAnchorLayout(self_static_cast<UIWidget>())));
}

bool UIMinimap::setZoom(int zoom)
{
    // Tested before the limits, so the current zoom still counts as a success after setMaxZoom or
    // setMixZoom has moved a limit past it.
    if (zoom == m_zoom) return true;
    if (zoom < m_minZoom || zoom > m_maxZoom) return false;
    const int oldZoom = m_zoom;
    m_zoom = zoom;
    // Exactly 2^zoom: zoom 3 gives 8 pixels a square, zoom -2 gives 0.25. The layout update below
    // reads the scale, so it has to be set first.
    m_scale = std::ldexp(1.0f, zoom);
    if (const UILayoutPtr layout = getLayout()) layout->update();
    onZoomChange(zoom, oldZoom);
    return true;
}

void UIMinimap::setCameraPosition(const Position& position)
{
    const Position oldPosition = m_cameraPosition;
    m_cameraPosition = position;
    if (const UILayoutPtr layout = getLayout()) layout->update();
    onCameraPositionChange(position, oldPosition);
}

bool UIMinimap::floorUp()
{
    Position position = m_cameraPosition;
    // The floor is tested before it is changed: from 0 the result would be -1, so the camera stays
    // and no event is raised.
    if (position.z - 1 < 0 || position.z - 1 > 15) return false;
    position.z--;
    setCameraPosition(position);
    return true;
}

bool UIMinimap::floorDown()
{
    Position position = m_cameraPosition;
    if (position.z + 1 < 0 || position.z + 1 > 15) return false;
    position.z++;
    setCameraPosition(position);
    return true;
}

Point UIMinimap::getTilePoint(const Position& position) const
{
    return g_minimap.getTilePoint(position, getPaddingRect(), m_cameraPosition, m_scale);
}

Rect UIMinimap::getTileRect(const Position& position) const
{
    return g_minimap.getTileRect(position, getPaddingRect(), m_cameraPosition, m_scale);
}

Position UIMinimap::getTilePosition(const Point& point) const
{
    return g_minimap.getTilePosition(point, getPaddingRect(), m_cameraPosition, m_scale);
}

stdext::shared_object_ptr<UIMapAnchorLayout> UIMinimap::mapLayout() const
{
    const UILayoutPtr layout = getLayout();
    // Null when the widget was given a layout of another kind; the three anchor methods below then
    // do nothing.
    return layout ? layout->self_dynamic_cast<UIMapAnchorLayout>() : nullptr;
}

void UIMinimap::anchorPosition(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge,
                               const Position& hookedPosition, Fw::AnchorEdge hookedEdge)
{
    if (const auto layout = mapLayout())
        layout->addPositionAnchor(anchoredWidget, anchoredEdge, hookedPosition, hookedEdge);
}

void UIMinimap::fillPosition(const UIWidgetPtr& anchoredWidget, const Position& hookedPosition)
{
    if (const auto layout = mapLayout()) layout->fillPosition(anchoredWidget, hookedPosition);
}

void UIMinimap::centerInPosition(const UIWidgetPtr& anchoredWidget, const Position& hookedPosition)
{
    if (const auto layout = mapLayout()) layout->centerInPosition(anchoredWidget, hookedPosition);
}

void UIMinimap::drawSelf(Fw::DrawPane drawPane)
{
    UIWidget::drawSelf(drawPane);
    if (!(drawPane & Fw::ForegroundPane)) return;
    const Rect area = getPaddingRect();
    if (area.isEmpty()) return;
    // a painter without the graphics (headless runs) keeps no picture
    if (!g_graphics.ok()) {
        g_minimap.draw(area, m_cameraPosition, m_scale, getColor());
        return;
    }
    // Holds each input of the map drawing, with the revision standing for the map's content. A new
    // input must be added here too, or the kept picture goes stale.
    const Drawn now{area.size(), m_cameraPosition, m_scale, getColor(), g_minimap.getRevision()};
    if (!m_picture) {
        m_picture = g_framebuffers.createFrameBuffer();
        m_picture->setSmooth(false);
    }
    // An empty optional differs from any value, so the first pass always renders.
    if (m_drawn != now) {
        m_picture->resize(area.size());
        m_picture->bind();
        // the picture's alpha is what draws it later
        g_painter->setAlphaWriting(true);
        g_painter->clear(Color::alpha);
        // Drawn at the picture's own origin, not at the widget's place, so moving the widget
        // without resizing it needs no new rendering.
        g_minimap.draw(Rect(Point(0, 0), area.size()), m_cameraPosition, m_scale, getColor());
        g_painter->setAlphaWriting(false);
        m_picture->release();
        m_drawn = now;
    }
    // The widget's colour was already handed to the map drawing, so the finished picture is put on
    // screen in white.
    g_painter->setColor(Color::white);
    m_picture->draw(area);
}

void UIMinimap::onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode)
{
    // The limits are written straight to their fields and leave the current zoom alone, while the
    // zoom goes through setZoom and is dropped when it lies outside the limits in force at that
    // moment.
    static const StyleKeys<UIMinimap> keys = {
        {"zoom", [](UIMinimap& w, const QVMLNode& n) { w.setZoom(n.valueAs<int>()); }},
        {"max-zoom", [](UIMinimap& w, const QVMLNode& n) { w.m_maxZoom = n.valueAs<int>(); }},
        {"min-zoom", [](UIMinimap& w, const QVMLNode& n) { w.m_minZoom = n.valueAs<int>(); }},
    };
    UIWidget::onStyleApply(styleName, styleNode);
    if (isDestroyed()) return;
    readStyleKeys(*this, styleNode, keys);
}

void UIMinimap::onZoomChange(int zoom, int oldZoom)
{
    callLuaField("onZoomChange", zoom, oldZoom);
}

void UIMinimap::onCameraPositionChange(const Position& position, const Position& oldPosition)
{
    callLuaField("onCameraPositionChange", position, oldPosition);
}
