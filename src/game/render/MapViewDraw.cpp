/*
 * Draws a frame in two stages: tiles, creatures, effects and missiles go into the frame buffer,
 * then its visible part is copied to the window with information, lights and texts laid over it.
 * The first stage is skipped while the cached tiles are unchanged and nothing animates, so
 * scrolling by pixels costs just the copy. drawFloor consumes the tile cache through an index
 * shared by the floors, and refills the member lists of creatures and effects for its own floor.
 * setShader records a change of program, which updateFade carries out over the following frames.
 */
#include "foundation/RenderProfile.h"
#include "game/assets/GameConst.h"
#include "game/assets/LightView.h"
#include "game/assets/ShaderManager.h"
#include "game/render/MapView.h"
#include "game/world/AnimatedText.h"
#include "game/world/Effect.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Missile.h"
#include "game/world/StaticText.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Painter.h"
#include "graphics/PainterShaderProgram.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int GroundFloor = 7;
constexpr int GroundLayerFlags = Qrv::DrawFlagGround | Qrv::DrawFlagGroundBorders;
constexpr int NearFlags = 0x80FF, FarFlags = 0x1F;
// a ground of the world's that its neighbours' borders overdraw: it is drawn over them again
constexpr uint32 RedrawnGround = 1128;

// The bounds are inclusive, and just the ground floor counts.
bool inRedrawnGroundArea(const Position& pos)
{
    return pos.z == GroundFloor && pos.x >= 1382 && pos.x <= 1456 && pos.y >= 868 && pos.y <= 987;
}

RenderProfile::Stats& stats()
{
    return RenderProfile::g_renderProfile.stats;
}

// The first point offered for a creature stays; if another tile of the floor offers it again, it
// is still drawn once.
template <class List> void addOnce(List& list, const CreaturePtr& creature, const Point& point)
{
    if (std::none_of(list.begin(), list.end(), [&](const auto& entry) { return entry.first == creature; }))
        list.emplace_back(creature, point);
}

} // namespace

int MapView::frameDrawFlags() const
{
    int flags = 0;
    // Forced animations run in every view mode, the ordinary ones in the near view alone. With the
    // flag set, draw repaints the frame buffer each frame.
    if (g_map.isForcingAnimations() || (g_map.isShowingAnimations() && m_viewMode == NearView))
        flags |= Qrv::DrawFlagAnimations;
    return flags | (m_viewMode == NearView ? NearFlags : FarFlags);
}

void MapView::draw(const Rect& rect)
{
    RenderProfile::ScopedTimer mapTimer(stats().mapTimeNs);
    RenderProfile::count(stats().mapDraws);
    if (m_drawLights) RenderProfile::count(stats().litDraws);
    if (m_mustUpdateVisibleTilesCache || m_resumeIndex > 0) {
        RenderProfile::ScopedTimer cacheTimer(stats().mapCacheTimeNs);
        RenderProfile::count(stats().cacheUpdates);
        // A stale cache takes precedence over an interrupted pass, whose slices belong to the old
        // camera or settings.
        updateVisibleTilesCache(m_mustUpdateVisibleTilesCache ? 0 : m_resumeIndex);
    }
    const float scaleFactor = float(m_tileSize) / 32.0f;
    const Position camera = getCameraPosition();
    const int flags = frameDrawFlags();
    if (m_mustDrawVisibleTilesCache || (flags & Qrv::DrawFlagAnimations)) redrawFrameBuffer(camera, flags, scaleFactor);

    const float opacity = updateFade();
    const Rect src = framebufferSourceRect(rect.size());
    {
        RenderProfile::ScopedTimer composeTimer(stats().composeTimeNs);
        setupMapShader(src, camera, scaleFactor);
        g_painter->setColor(Color::white);
        g_painter->setOpacity(opacity);
        graphicsdriver::setBlending(false);
        m_frameBuffer->draw(rect, src);
        // The copy has to leave the batch while the map program, opacity and blending state still
        // apply; they are put back right after for what is drawn on top.
        g_painter->flushBatch();
        g_painter->resetShaderProgram();
        g_painter->setOpacity(1.0f);
        graphicsdriver::setBlending(true);
    }
    // The buffer is copied even without a valid camera, so the widget shows the cleared picture,
    // but what follows needs a camera to place its points.
    if (!camera.isValid()) return;

    // The order decides what the light covers: creature information lies beneath it, texts above.
    if (m_viewMode == NearView) drawCreatureInformation(camera, src, rect, scaleFactor);
    if (m_drawLights) {
        RenderProfile::ScopedTimer lightTimer(stats().lightingTimeNs);
        m_lightView->draw(rect, src);
    }
    if (m_viewMode == NearView && m_drawTexts) drawTexts(camera, src, rect);
}

void MapView::redrawFrameBuffer(const Position& camera, int flags, float scaleFactor)
{
    RenderProfile::ScopedTimer redrawTimer(stats().mapRedrawTimeNs);
    RenderProfile::count(stats().mapRedraws);
    if (RenderProfile::isEnabled()) stats().tilesDrawn += uint32(m_cachedVisibleTiles.size());
    m_frameBuffer->bind();
    // Not set while a huge-view pass continues, so that the new slice is added to the picture.
    // Otherwise the light sources are dropped together with the pixels, as drawing the tiles hands
    // them in again.
    if (m_mustCleanFramebuffer) {
        g_painter->setColor(Color::black);
        g_painter->drawFilledRect(Rect(
            Point(0, 0), Point(m_drawDimension.width() * m_tileSize - 1, m_drawDimension.height() * m_tileSize - 1)));
        if (m_drawLights) {
            m_lightView->clearSources();
            m_lightView->resize(m_frameBuffer->getSize());
            // Underground, or without a valid camera, the world's light does not apply and the
            // ambient starts from intensity 0. The minimum then raises it: 0.5 gives 127. It has
            // to stay within 0 to 1 to fit the 8 bits.
            Light ambient = camera.isValid() && camera.z <= GroundFloor ? g_map.getLight() : Light{0, 215};
            ambient.intensity = uint8(std::max(int(ambient.intensity), int(m_minimumAmbientLight * 255.0f)));
            m_lightView->setAmbientLight(ambient);
        }
    }
    g_painter->setColor(Color::white);
    g_painter->beginMapBatch();
    // Runs through the whole cached list across the floors. The loop must go from the lowest floor
    // up, as the cache was filled, or drawFloor would find another floor's tile at the index and
    // take none.
    size_t next = 0;
    for (int z = m_cachedLastVisibleFloor; z >= m_cachedFirstVisibleFloor; --z)
        drawFloor(camera, z, next, flags, scaleFactor);
    g_painter->endMapBatch();
    m_frameBuffer->release();
    m_mustDrawVisibleTilesCache = false;
}

void MapView::drawFloor(const Position& camera, int z, size_t& next, int flags, float scaleFactor)
{
    const bool animate = flags & Qrv::DrawFlagAnimations;
    // When ground, bottom items and creatures are all drawn, the ground of the whole floor goes
    // first. A tile's ground then cannot cut off what a neighbour draws beyond its own cell.
    const bool groundPass =
        (flags & GroundLayerFlags) && (flags & Qrv::DrawFlagOnBottom) && (flags & Qrv::DrawFlagCreatures);
    LightView* lights = m_lightView.get();
    // Things covered as seen from the first visible floor get no light view, so a lamp under a
    // shown roof does not light the picture.
    const auto lightFor = [&](const Position& pos) {
        return lights && !g_map.isCovered(pos, m_cachedFirstVisibleFloor) ? lights : nullptr;
    };
    const size_t begin = next;
    while (next < m_cachedVisibleTiles.size() && m_cachedVisibleTiles[next]->getPosition().z == z)
        ++next;
    m_afterTilesCreatures.clear();
    m_overlayCreatures.clear();
    m_queuedEffects.clear();
    {
        RenderProfile::ScopedTimer tilesTimer(stats().tilesTimeNs);
        if (groundPass)
            for (size_t i = begin; i < next; ++i) {
                const TilePtr& tile = m_cachedVisibleTiles[i];
                tile->draw(positionToPoint(tile->getPosition(), camera), scaleFactor,
                           flags & (Qrv::DrawFlagAnimations | GroundLayerFlags), lightFor(tile->getPosition()));
            }
        // The ground pass has already drawn these layers, so the second pass leaves them out.
        const int mainFlags = groundPass ? flags & ~GroundLayerFlags : flags;
        for (size_t i = begin; i < next; ++i) {
            const TilePtr& tile = m_cachedVisibleTiles[i];
            const Position& pos = tile->getPosition();
            const Point dest = positionToPoint(pos, camera);
            // By now the whole floor's borders are down, so this ground covers them, while the
            // tile's remaining things still go over it. It gets no light view, as the ground pass
            // has passed one for this tile.
            if (groundPass && inRedrawnGroundArea(pos))
                if (const ItemPtr ground = tile->getGround(); ground && ground->getId() == RedrawnGround)
                    ground->draw(dest, scaleFactor, animate, nullptr);
            tile->draw(dest, scaleFactor, mainFlags, lightFor(pos), &m_queuedEffects);
            if (flags & Qrv::DrawFlagCreaturesAfterTiles) offerCreatures(tile, dest, scaleFactor, animate);
        }
    }
    RenderProfile::ScopedTimer effectsTimer(stats().effectsTimeNs);
    // What reaches over neighbouring tiles waits until the floor's tiles are done: creatures in
    // the air, then effects, then overlays, then missiles. The next floor up is drawn over them
    // all.
    for (const auto& [creature, point] : m_afterTilesCreatures)
        creature->draw(point, scaleFactor, animate, lightFor(creature->getPosition()));
    for (const QueuedEffect& queued : m_queuedEffects)
        queued.effect->drawEffect(queued.dest, scaleFactor, animate, queued.offsetX, queued.offsetY, queued.lightView);
    for (const auto& [creature, point] : m_overlayCreatures)
        creature->drawOverlays(point, scaleFactor, animate);
    if (flags & Qrv::DrawFlagMissiles)
        for (const MissilePtr& missile : g_map.getFloorMissiles()[z])
            missile->draw(positionToPoint(missile->getPosition(), camera), scaleFactor, animate, lights);
}

// Collects creatures that have overlays or hang in the air, at the point where they stand on this
// tile. A creature can be in both lists, its overlays being drawn later than its body.
void MapView::offerCreatures(const TilePtr& tile, const Point& dest, float scaleFactor, bool animate)
{
    const int e = tile->getDrawElevation();
    const auto offer = [&](const CreaturePtr& creature, const Point& point) {
        if (creature->hasOverlays()) addOnce(m_overlayCreatures, creature, point);
        if (creature->isSuspendedInAir()) addOnce(m_afterTilesCreatures, creature, point);
    };
    if (tile->hasCreature()) {
        // Things stacked on the tile lift a creature up and left. An elevation of 8 at 16-pixel
        // tiles, a scale of 0.5, is 4 pixels.
        const Point lifted = dest - Point(int(scaleFactor * float(e)), int(scaleFactor * float(e)));
        // While animating, walkers are left to the loop below; without animation they stand on
        // their tile like the rest.
        for (const CreaturePtr& creature : tile->getCreatures())
            if (!creature->isWalking() || !animate) offer(creature, lifted);
    }
    if (!animate) return;
    const Position& at = tile->getPosition();
    for (const CreaturePtr& creature : tile->getWalkingCreatures()) {
        const Position& pos = creature->getPosition();
        // A walker may be listed by a tile other than the one it belongs to, so the point is moved
        // by the distance between them. One tile to the east with elevation 8 at full scale is 32
        // - 8 = 24 pixels to the right.
        offer(creature, Point(int(float(dest.x) + scaleFactor * float((pos.x - at.x) * 32 - e)),
                              int(float(dest.y) + scaleFactor * float((pos.y - at.y) * 32 - e))));
    }
}

void MapView::setShader(const PainterShaderProgramPtr& shader, float fadeIn, float fadeOut)
{
    // Asking again for the program in use, or for the one being faded to, changes nothing, so
    // repeated calls do not restart the fade.
    if ((shader == m_shader && m_shaderSwitchDone) || (shader == m_nextShader && !m_shaderSwitchDone)) return;
    if (fadeOut > 0 && m_shader) {
        m_nextShader = shader;
        m_shaderSwitchDone = false;
    } else {
        m_shader = shader;
        m_nextShader = nullptr;
        m_shaderSwitchDone = true;
    }
    // Restarts for either branch: a new target during a fade-out begins again from full opacity.
    m_fadeTimer.restart();
    m_fadeInTime = fadeIn;
    m_fadeOutTime = fadeOut;
}

float MapView::updateFade()
{
    float opacity = 1.0f;
    if (!m_shaderSwitchDone && m_fadeOutTime > 0) {
        opacity = 1.0f - (float(m_fadeTimer.ticksElapsed()) / 1000.0f) / m_fadeOutTime;
        if (opacity < 0) {
            m_shader = m_nextShader;
            m_nextShader = nullptr;
            m_shaderSwitchDone = true;
            m_fadeTimer.restart();
            opacity = 0;
        }
    }
    // Runs in the frame of the switch too, where it starts near 0. A null program has no fade-in,
    // so the plain picture returns at full opacity.
    if (m_shaderSwitchDone && m_shader && m_fadeInTime > 0)
        opacity = std::min(1.0f, (float(m_fadeTimer.ticksElapsed()) / 1000.0f) / m_fadeInTime);
    m_fadeOpacity = opacity;
    return opacity;
}

void MapView::setupMapShader(const Rect& src, const Position& camera, float scaleFactor)
{
    // Returning here leaves the painter's own program in place for the copy.
    if (!m_shader || !g_painter->hasShaders() || !g_graphics.shouldUseShaders() || m_viewMode != NearView) return;
    const float fbWidth = float(m_drawDimension.width() * m_tileSize);
    const float fbHeight = float(m_drawDimension.height() * m_tileSize);
    // The vertical values are flipped, as the shader counts upwards while the frame buffer's rows
    // count down.
    const float centerX = float((src.left() + src.right()) / 2), centerY = float((src.top() + src.bottom()) / 2);
    const float globalX = float((camera.x - m_drawDimension.width() / 2) * m_tileSize);
    const float globalY = float((m_drawDimension.height() / 2 - camera.y) * m_tileSize);
    m_shader->bind();
    m_shader->setUniformValue(ShaderManager::MapCenterCoordUniform, centerX / fbWidth, 1.0f - centerY / fbHeight);
    // Both axes are divided by the height, so a unit is equally long in each. For a draw area of
    // 18 by 14 at 32 pixels and a camera at x 1000, (1000 - 9) * 32 / 448 is about 70.8.
    m_shader->setUniformValue(ShaderManager::MapGlobalCoordUniform, globalX / fbHeight, globalY / fbHeight);
    m_shader->setUniformValue(ShaderManager::MapZoomUniform, scaleFactor);
    g_painter->setShaderProgram(m_shader);
}

// With a source 480 wide from 32 and a destination 960 wide from 10, x 132 becomes (132 - 32) * 2
// + 10 = 210.
Point MapView::toScreen(const Point& point, const Rect& src, const Rect& dest) const
{
    const float hs = float(dest.width()) / float(src.width()), vs = float(dest.height()) / float(src.height());
    return Point(int(float(point.x - src.left()) * hs) + dest.left(),
                 int(float(point.y - src.top()) * vs) + dest.top());
}

void MapView::drawCreatureInformation(const Position& camera, const Rect& src, const Rect& dest, float scaleFactor)
{
    RenderProfile::ScopedTimer infoTimer(stats().creatureInfoTimeNs);
    const int bits = (m_drawNames ? int(Qrv::DrawFlagNames) : 0) | (m_drawHealthBars ? int(Qrv::DrawFlagBars) : 0);
    for (const CreaturePtr& creature : m_cachedFloorVisibleCreatures) {
        // The list dates from the last cache rebuild, so visibility is asked for anew each frame.
        if (!creature->canBeSeen()) continue;
        const Point displacement = creature->getDisplacement();
        // Aims at the middle of the tile, 2 pixels above its top, less the creature's
        // displacement: (8, 8) with no info offset gives (8, -10) at full scale. The jump is
        // subtracted afterwards, which moves the information up along with the creature.
        const Point info = (creature->getInfoOffset() + Point(16 - displacement.x, -2 - displacement.y)) * scaleFactor;
        const PointF& jump = creature->getJumpOffset();
        const Point lift(int(std::round(jump.x * scaleFactor)), int(std::round(jump.y * scaleFactor)));
        const Point p = positionToPoint(creature->getPosition(), camera) + info - lift;
        creature->drawInformation(toScreen(p, src, dest),
                                  g_map.isCovered(creature->getPosition(), m_cachedFirstVisibleFloor), dest, bits);
    }
}

void MapView::drawTexts(const Position& camera, const Rect& src, const Rect& dest)
{
    // A copy, so the loop stays valid and the texts stay alive even if the map's own list changes
    // meanwhile.
    const std::vector<StaticTextPtr> staticTexts = g_map.getStaticTexts();
    for (const StaticTextPtr& text : staticTexts)
        if (text->getPosition().z == camera.z || text->getMessageMode() != 0)
            text->drawText(toScreen(positionToPoint(text->getPosition(), camera), src, dest), dest);
    for (const AnimatedTextPtr& text : g_map.getAnimatedTexts())
        if (text->getPosition().z == camera.z)
            text->drawText(toScreen(positionToPoint(text->getPosition(), camera), src, dest), dest);
}
