#pragma once

#include "foundation/LuaObject.h"
#include "foundation/Point.h"
#include "foundation/Position.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/Timer.h"
#include "game/assets/AssetsDeclarations.h"
#include "game/world/MapObserver.h"
#include "game/world/Tile.h"
#include "graphics/GraphicsDeclarations.h"

#include <utility>
#include <vector>

// One on-screen view of the world: which floors and tiles show around a camera, at which tile
// size and level of detail, and how screen points and map positions convert. The world is drawn
// floor by floor into a frame buffer of its own, which each frame is copied through the map
// shader into the widget; names, bars, lights and texts go on top in screen space. Made and
// drawn after g_graphics.init only.
class MapView : public LuaObject, public MapObserver
{
public:
    enum ViewMode { NearView = 0, MidView = 1, FarView = 2, HugeView = 3 };
    // a pass of the huge view stops past this many tiles and goes on in the next frame
    enum { MaxTilesPerPass = 7168 };

    MapView();
    ~MapView() override;

    // One frame into rect, in window coordinates.
    void draw(const Rect& rect);

    void onTileUpdate(const Position& pos, bool drawableSetChanged) override;
    void onMapCenterChange(const Position& pos) override;

    // Both sides odd and above 2, else logged and nothing changes.
    void setVisibleDimension(const Size& visibleDimension);
    // the widget's map rect
    void optimizeForSize(const Size& size);
    // The largest tile size whose frame buffer fits the driver, the view mode from it.
    void updateGeometry(const Size& visibleDimension, const Size& optimizedSize);
    void setAutoViewMode(bool enable);
    void setViewMode(ViewMode viewMode);
    void lockVisibleFloor(int floor);
    void unlockVisibleFloor();
    void setCameraPosition(const Position& pos);
    void followCreature(const CreaturePtr& creature);
    // Scrolls the custom camera by pixels, a whole tile at a time.
    void movePixels(int dx, int dy);
    void setDrawLights(bool enable);
    void setMultifloor(bool enable);
    void setAnimated(bool animated);
    void setDrawFlags(int flags);
    void setDrawTexts(bool enable) { m_drawTexts = enable; }
    void setDrawNames(bool enable) { m_drawNames = enable; }
    void setDrawHealthBars(bool enable) { m_drawHealthBars = enable; }
    void setMinimumAmbientLight(float intensity) { m_minimumAmbientLight = intensity; }
    // Fades the current shader out over fadeOut seconds, then the program in over fadeIn.
    void setShader(const PainterShaderProgramPtr& shader, float fadeIn, float fadeOut);

    // the followed creature's position while following, else the custom camera
    Position getCameraPosition();
    int computeFirstVisibleFloor();
    int computeLastVisibleFloor();
    // Rebuilds the tiles to draw; start above 0 goes on with an interrupted huge-view pass.
    void updateVisibleTilesCache(int start);

    // a tile's top left in the frame buffer
    Point positionToPoint(const Position& position, const Position& camera) const;
    // the frame buffer's part shown in a destination of that size
    Rect framebufferSourceRect(const Size& destSize);
    // The position under a point of a map area of mapSize; invalid outside the map.
    Position getPosition(const Point& point, const Size& mapSize);
    // A tile's rect in a map area of mapSize; empty on another floor than the camera's.
    Rect getTileRect(const Position& position, const Size& mapSize);

    const Size& getVisibleDimension() const { return m_visibleDimension; }
    const Size& getDrawDimension() const { return m_drawDimension; }
    const Point& getVisibleCenterOffset() const { return m_visibleCenterOffset; }
    const Point& getMoveOffset() const { return m_moveOffset; }
    int getTileSize() const { return m_tileSize; }
    ViewMode getViewMode() const { return m_viewMode; }
    bool isAutoViewModeEnabled() const { return m_autoViewMode; }
    bool isMultifloor() const { return m_multifloor; }
    bool isAnimated() const { return m_animated; }
    bool isDrawingTexts() const { return m_drawTexts; }
    bool isDrawingNames() const { return m_drawNames; }
    bool isDrawingHealthBars() const { return m_drawHealthBars; }
    bool isDrawingLights() const { return m_drawLights; }
    bool isFollowingCreature() const { return m_followingCreature && m_follow; }
    int getDrawFlags() const { return m_drawFlags; }
    float getMinimumAmbientLight() const { return m_minimumAmbientLight; }
    int getFirstVisibleFloor() const { return m_cachedFirstVisibleFloor; }
    int getLastVisibleFloor() const { return m_cachedLastVisibleFloor; }
    int getLockedFirstVisibleFloor() const { return m_lockedFirstVisibleFloor; }
    const CreaturePtr& getFollowingCreature() const { return m_followingCreature; }
    const PainterShaderProgramPtr& getShader() const { return m_shader; }
    const PainterShaderProgramPtr& getNextShader() const { return m_nextShader; }
    const LightViewPtr& getLightView() const { return m_lightView; }
    const FrameBufferPtr& getFrameBuffer() const { return m_frameBuffer; }
    const std::vector<TilePtr>& getCachedVisibleTiles() const { return m_cachedVisibleTiles; }
    const CreatureVector& getCachedFloorVisibleCreatures() const { return m_cachedFloorVisibleCreatures; }
    int getResumeIndex() const { return m_resumeIndex; }
    bool mustUpdateCache() const { return m_mustUpdateVisibleTilesCache; }
    bool mustCleanFrameBuffer() const { return m_mustCleanFramebuffer; }
    // the frame's draw flags of this view mode
    int frameDrawFlags() const;
    // the fade of the last copy, 1 without one
    float getFadeOpacity() const { return m_fadeOpacity; }
    // the cells of a draw dimension, nearest rings first, as the huge view visits them
    static std::vector<Point> spiralOrder(const Size& drawDimension);

private:
    void requestCacheUpdate() { m_mustUpdateVisibleTilesCache = true; }
    // the camera-floor cell moved to floor z along the covering diagonal
    bool cellPosition(const Position& camera, const Point& cell, int z, Position& pos) const;
    // false when the pass stopped at the tile limit
    bool cacheFloor(const Position& camera, int z, int start);
    void redrawFrameBuffer(const Position& camera, int flags, float scaleFactor);
    void drawFloor(const Position& camera, int z, size_t& next, int flags, float scaleFactor);
    void offerCreatures(const TilePtr& tile, const Point& dest, float scaleFactor, bool animate);
    float updateFade();
    void setupMapShader(const Rect& src, const Position& camera, float scaleFactor);
    // frame buffer pixels to the screen
    Point toScreen(const Point& point, const Rect& src, const Rect& dest) const;
    void drawCreatureInformation(const Position& camera, const Rect& src, const Rect& dest, float scaleFactor);
    void drawTexts(const Position& camera, const Rect& src, const Rect& dest);

    int m_lockedFirstVisibleFloor = -1;
    int m_cachedFirstVisibleFloor = 7;
    int m_cachedLastVisibleFloor = 7;
    int m_tileSize = 0;
    int m_resumeIndex = 0;
    Size m_drawDimension;
    Size m_visibleDimension;
    Size m_optimizedSize;
    Point m_virtualCenterOffset;
    Point m_visibleCenterOffset;
    Point m_moveOffset;
    Position m_customCameraPosition;
    bool m_mustUpdateVisibleTilesCache = true;
    bool m_mustDrawVisibleTilesCache = true;
    bool m_mustCleanFramebuffer = true;
    bool m_multifloor = true;
    bool m_animated = true;
    bool m_autoViewMode = true;
    bool m_drawTexts = true;
    bool m_drawNames = true;
    bool m_drawHealthBars = true;
    bool m_drawLights = false;
    bool m_follow = true;
    std::vector<TilePtr> m_cachedVisibleTiles;
    CreatureVector m_cachedFloorVisibleCreatures;
    CreaturePtr m_followingCreature;
    FrameBufferPtr m_frameBuffer;
    PainterShaderProgramPtr m_shader;
    ViewMode m_viewMode = NearView;
    int m_drawFlags = 0;
    LightViewPtr m_lightView;
    float m_minimumAmbientLight = 0;
    Timer m_fadeTimer;
    PainterShaderProgramPtr m_nextShader;
    float m_fadeInTime = 0;
    float m_fadeOutTime = 0;
    bool m_shaderSwitchDone = true;
    float m_fadeOpacity = 1;
    // what one floor's redraw collects for after its tiles
    std::vector<std::pair<CreaturePtr, Point>> m_afterTilesCreatures;
    std::vector<std::pair<CreaturePtr, Point>> m_overlayCreatures;
    EffectQueue m_queuedEffects;
};

using MapViewPtr = stdext::shared_object_ptr<MapView>;
