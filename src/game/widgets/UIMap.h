#pragma once

#include "foundation/Position.h"
#include "game/render/MapView.h"
#include "graphics/PainterShaderProgram.h"
#include "ui/UIWidget.h"

// The widget that shows the world: it owns one map view, fits it to its size and zoom, turns
// mouse points into map positions and tiles, and draws the spell-aim rings over the map. The
// world goes into the background pane; the foreground pane keeps the map rect transparent and
// outlines it in black.
class UIMap : public UIWidget
{
public:
    enum { DefaultMaxZoomIn = 3, DefaultMaxZoomOut = 513 };

    UIMap();
    ~UIMap() override;

    void drawSelf(Fw::DrawPane drawPane) override;

    void movePixels(int dx, int dy) { m_mapView->movePixels(dx, dy); }
    // always false
    bool setZoom(int zoom);
    bool zoomIn();
    bool zoomOut();
    void setMaxZoomIn(int maxZoomIn) { m_maxZoomIn = maxZoomIn; }
    void setMaxZoomOut(int maxZoomOut) { m_maxZoomOut = maxZoomOut; }
    int getZoom() const { return m_zoom; }
    int getMaxZoomIn() const { return m_maxZoomIn; }
    int getMaxZoomOut() const { return m_maxZoomOut; }

    void setVisibleDimension(const Size& visibleDimension);
    void setKeepAspectRatio(bool enable);
    void setLimitVisibleRange(bool enable);
    void followCreature(const CreaturePtr& creature) { m_mapView->followCreature(creature); }
    void setCameraPosition(const Position& pos) { m_mapView->setCameraPosition(pos); }
    void lockVisibleFloor(int floor) { m_mapView->lockVisibleFloor(floor); }
    void unlockVisibleFloor() { m_mapView->unlockVisibleFloor(); }
    void setViewMode(int viewMode) { m_mapView->setViewMode(MapView::ViewMode(viewMode)); }
    void setAutoViewMode(bool enable) { m_mapView->setAutoViewMode(enable); }
    void setDrawLights(bool enable) { m_mapView->setDrawLights(enable); }
    void setMapShader(const PainterShaderProgramPtr& shader, float fadeOut, float fadeIn)
    {
        m_mapView->setShader(shader, fadeIn, fadeOut);
    }
    void setMultifloor(bool enable) { m_mapView->setMultifloor(enable); }
    void setAnimated(bool animated) { m_mapView->setAnimated(animated); }
    void setDrawFlags(int flags) { m_mapView->setDrawFlags(flags); }
    void setDrawTexts(bool enable) { m_mapView->setDrawTexts(enable); }
    void setDrawNames(bool enable) { m_mapView->setDrawNames(enable); }
    void setDrawHealthBars(bool enable) { m_mapView->setDrawHealthBars(enable); }
    void setMinimumAmbientLight(float intensity) { m_mapView->setMinimumAmbientLight(intensity); }
    // Overlapping lights add up, else the brighter wins; nothing without lights.
    void setAddLightMethod(bool add);

    bool isMultifloor() const { return m_mapView->isMultifloor(); }
    bool isAutoViewModeEnabled() const { return m_mapView->isAutoViewModeEnabled(); }
    bool isDrawingTexts() const { return m_mapView->isDrawingTexts(); }
    bool isDrawingNames() const { return m_mapView->isDrawingNames(); }
    bool isDrawingHealthBars() const { return m_mapView->isDrawingHealthBars(); }
    bool isDrawingLights() const { return m_mapView->isDrawingLights(); }
    bool isAnimating() const { return m_mapView->isAnimated(); }
    bool isKeepAspectRatioEnabled() const { return m_keepAspectRatio; }
    bool isLimitVisibleRangeEnabled() const { return m_limitVisibleRange; }
    Size getVisibleDimension() const { return m_mapView->getVisibleDimension(); }
    int getViewMode() const { return m_mapView->getViewMode(); }
    int getDrawFlags() const { return m_mapView->getDrawFlags(); }
    float getMinimumAmbientLight() const { return m_mapView->getMinimumAmbientLight(); }
    CreaturePtr getFollowingCreature() const { return m_mapView->getFollowingCreature(); }
    Position getCameraPosition() { return m_mapView->getCameraPosition(); }
    PainterShaderProgramPtr getMapShader() const { return m_mapView->getShader(); }

    // the map position under a window point, invalid outside the map rect
    Position getPosition(const Point& mousePos);
    // the first clickable tile under a window point from the highest floor drawn down
    TilePtr getTile(const Point& mousePos);

    void setSpellAim(const Position& pos) { m_spellAimPosition = pos; }
    void clearSpellAim() { m_spellAimPosition = Position(); }
    Position getSpellAim() const { return m_spellAimPosition; }
    void setSpellAimFire(bool fire) { m_spellAimFire = fire; }
    void setSpellAimWater(bool water) { m_spellAimWater = water; }
    void setSpellAimEarth(bool earth) { m_spellAimEarth = earth; }
    // in tiles, 0.5 to 8
    void setSpellAimRadius(float radius);
    float getSpellAimRadius() const { return m_spellAimRadius; }
    // a tile's rect in window coordinates; invalid off the camera's floor
    Rect getSpellTileRect(const Position& pos);

    const MapViewPtr& getMapView() const { return m_mapView; }
    const Rect& getMapRect() const { return m_mapRect; }

protected:
    void onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode) override;
    void onGeometryChange(const Rect& oldRect, const Rect& newRect) override;

private:
    void updateVisibleDimension();
    void updateMapSize();
    void drawSpellAim();
    void drawSpellAimRing(const PointF& center, float rx, float ry, float halfWidth, const Color& color);

    MapViewPtr m_mapView;
    Rect m_mapRect{0, 0, Size(1, 1)};
    int m_zoom;
    float m_aspectRatio;
    bool m_keepAspectRatio = true;
    bool m_limitVisibleRange = false;
    int m_maxZoomIn = DefaultMaxZoomIn;
    int m_maxZoomOut = DefaultMaxZoomOut;
    Position m_spellAimPosition;
    float m_spellAimRadius = 2.5f;
    bool m_spellAimFire = false;
    bool m_spellAimWater = false;
    bool m_spellAimEarth = false;
};

using UIMapPtr = stdext::shared_object_ptr<UIMap>;
