#pragma once

#include "foundation/Position.h"
#include "graphics/GraphicsDeclarations.h"
#include "ui/UIWidget.h"

#include <optional>

class UIMapAnchorLayout;

// g_minimap around a camera position at 2^zoom screen pixels a square. Its children may be
// anchored to map positions, so they follow the map; every zoom and camera change places them
// again at once. Scripts hear "onZoomChange" and "onCameraPositionChange".
class UIMinimap : public UIWidget
{
public:
    enum { DefaultMinZoom = -5, DefaultMaxZoom = 5 };

    UIMinimap();

    // True for the current zoom (no event) and for a new one within the limits.
    bool setZoom(int zoom);
    bool zoomIn() { return setZoom(m_zoom + 1); }
    bool zoomOut() { return setZoom(m_zoom - 1); }
    // the limits alone; the current zoom stays
    void setMixZoom(int minZoom) { m_minZoom = minZoom; }
    void setMaxZoom(int maxZoom) { m_maxZoom = maxZoom; }
    int getMinZoom() const { return m_minZoom; }
    int getMaxZoom() const { return m_maxZoom; }
    int getZoom() const { return m_zoom; }
    float getScale() const { return m_scale; }
    // raises its event also for the position it has
    void setCameraPosition(const Position& position);
    const Position& getCameraPosition() const { return m_cameraPosition; }
    // false where the floor would leave 0..15
    bool floorUp();
    bool floorDown();

    Point getTilePoint(const Position& position) const;
    Rect getTileRect(const Position& position) const;
    Position getTilePosition(const Point& point) const;

    // Nothing while the widget's layout is not its map anchor layout.
    void anchorPosition(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge, const Position& hookedPosition,
                        Fw::AnchorEdge hookedEdge);
    void fillPosition(const UIWidgetPtr& anchoredWidget, const Position& hookedPosition);
    void centerInPosition(const UIWidgetPtr& anchoredWidget, const Position& hookedPosition);

protected:
    void drawSelf(Fw::DrawPane drawPane) override;
    void onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode) override;
    virtual void onZoomChange(int zoom, int oldZoom);
    virtual void onCameraPositionChange(const Position& position, const Position& oldPosition);

private:
    // what the kept picture was drawn from
    struct Drawn {
        Size size;
        Position camera;
        float scale = 0;
        Color color;
        uint64 revision = 0;
        bool operator==(const Drawn&) const = default;
    };

    stdext::shared_object_ptr<UIMapAnchorLayout> mapLayout() const;

    // The minimap's picture is kept off screen and drawn again only when it may have changed: at
    // the farthest zoom thousands of blocks would otherwise be drawn every frame.
    FrameBufferPtr m_picture;
    std::optional<Drawn> m_drawn;

    Position m_cameraPosition;
    float m_scale = 1.0f;
    int m_zoom = 0;
    int m_minZoom = DefaultMinZoom;
    int m_maxZoom = DefaultMaxZoom;
};

using UIMinimapPtr = stdext::shared_object_ptr<UIMinimap>;
