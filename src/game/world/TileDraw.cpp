/*
 * Paints one map tile layer by layer: ground-like things, the lava overlay, common items,
 * creatures, effects and top things, as far as the draw flags name them. The layers share
 * m_drawElevation: the ground pass resets it and adds up the elevation of what it walks over, the
 * item pass adds to that, and creatures and effects are placed by the sum. The ground pass
 * therefore has to run before the others in a frame. A lying corpse among the items makes the tile
 * draw parts of its upper and left neighbours again, and effects that cover the floor are handed
 * to a queue instead of being painted here.
 */
#include "foundation/Clock.h"
#include "foundation/RenderProfile.h"
#include "game/assets/GameConst.h"
#include "game/assets/LightView.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Creature.h"
#include "game/world/Effect.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "graphics/Painter.h"
#include "graphics/TextureManager.h"

#include <algorithm>
#include <array>

namespace
{

// A pile stops rising here: two things of elevation 16 lift the next by 24, not 32. The cap also
// keeps the sum within the uint8 that stores it.
constexpr int MaxDrawElevation = 24;
// of a pile, the newest drawn; the older small ones only light
constexpr int DrawnPileItems = 5;
// the markers under which target markers show their squares
constexpr uint32 FirstMarkerItem = 18175, SecondMarkerItem = 18176;
// Order of precedence for the zone tint: the first bit that the tile has and the map shows wins. A
// tile with 0x40 and 0x1 gets the colour of 0x40, or that of 0x1 while 0x40 is not shown.
constexpr std::array<uint32, 7> ZoneOrder = {0x40, 0x1, 0x4, 0x10, 0x20, 0x8, 0x1000000};
constexpr std::array<uint32, 6> FloorEffects = {1028, 1029, 1030, 1032, 1033, 1035};
// the lava wave's sheet: 15 columns, 15 frames of 4 rows each, then the closing band's 4 rows
constexpr int LavaColumns = 15, LavaFrames = 15, LavaBandRow = 60;
constexpr int LavaCell = 32;

// Common items form the tail of the stack, so drawItems can walk from the back and stop at the
// first thing that fails this test.
bool isCommon(const ThingPtr& thing)
{
    return !thing->isCreature() && !Tile::isGroundLike(thing);
}

bool isMarker(const ThingPtr& thing)
{
    return thing->isItem() && (thing->getId() == FirstMarkerItem || thing->getId() == SecondMarkerItem);
}

// above the whole floor: the long ones, the game's sheets and those drawn off their tile
bool isFloorEffect(Effect& effect)
{
    if (std::find(FloorEffects.begin(), FloorEffects.end(), effect.getId()) != FloorEffects.end()) return true;
    if (effect.isAirMaelstrom() || effect.isSpearImpact()) return true;
    const Point offset = effect.getThingTypeRaw()->getDrawOffset(0);
    return offset.x > 0 || offset.y > 0;
}

// Fetched on the first call and kept from then on. Whatever that call returned stays, so a failed
// load is not tried again; drawLavaVisual checks the result.
const TexturePtr& lavaWave()
{
    static const TexturePtr texture = g_textures.getTexture("/images/lava_wave");
    return texture;
}

// The same distance on both axes, cut to whole pixels: 5 at a scale of 1.5 gives 7. Subtracting it
// moves a drawing up and left.
Point scaled(int pixels, float scaleFactor)
{
    const int value = int(float(pixels) * scaleFactor);
    return Point(value, value);
}

} // namespace

Point Tile::elevated(const Point& dest, float scaleFactor) const
{
    return dest - scaled(m_drawElevation, scaleFactor);
}

void Tile::draw(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView, EffectQueue* effectQueue)
{
    const bool animate = drawFlags & Qrv::DrawFlagAnimations;
    if (drawFlags & (Qrv::DrawFlagGround | Qrv::DrawFlagGroundBorders | Qrv::DrawFlagOnBottom))
        drawGroundLayers(dest, scaleFactor, drawFlags, lightView);
    // A non-zero id marks an overlay as present. It is drawn at the plain dest, before the items,
    // so they cover it.
    if (m_lavaVisualId != 0 && (drawFlags & Qrv::DrawFlagGround)) drawLavaVisual(dest, scaleFactor, animate, lightView);
    if (drawFlags & Qrv::DrawFlagItems) drawItems(dest, scaleFactor, drawFlags, lightView, effectQueue);
    if (drawFlags & Qrv::DrawFlagCreatures) drawCreatures(dest, scaleFactor, drawFlags, lightView);
    if ((drawFlags & Qrv::DrawFlagEffects) && !m_effects.empty())
        drawEffects(dest, scaleFactor, drawFlags, lightView, effectQueue);
    // Top things ignore the draw elevation, so a pile does not shift them.
    if (drawFlags & Qrv::DrawFlagOnTop)
        for (const ThingPtr& thing : m_things)
            if (thing->isOnTop()) thing->draw(dest, scaleFactor, animate, lightView);
    // Tied to the bottom layer, so a frame drawn in several passes adds this light only in the
    // pass that has that flag.
    if ((drawFlags & Qrv::DrawFlagOnBottom) && lightView && hasFlag(TileTranslucentLight))
        lightView->addLightSource(dest + scaled(16, scaleFactor), scaleFactor, Light{1, 215});
}

void Tile::drawGroundLayers(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView)
{
    const bool animate = drawFlags & Qrv::DrawFlagAnimations;
    int elevation = 0;
    m_drawElevation = 0;
    for (const ThingPtr& thing : m_things) {
        const bool ground = thing->isGround(), border = thing->isGroundBorder(), bottom = thing->isOnBottom();
        // Relies on the stack order: the ground-like things drawn here come first, so the first
        // other thing ends the walk.
        if (!ground && !border && !bottom) break;
        const bool drawn = (ground && (drawFlags & Qrv::DrawFlagGround)) ||
                           (border && (drawFlags & Qrv::DrawFlagGroundBorders)) ||
                           (bottom && (drawFlags & Qrv::DrawFlagOnBottom));
        if (drawn) {
            bool tinted = false;
            if (ground && g_map.showZones())
                for (const uint32 zone : ZoneOrder)
                    if (hasFlag(zone) && g_map.showZone(zone)) {
                        g_painter->setOpacity(g_map.getZoneOpacity());
                        g_painter->setColor(g_map.getZoneColor(zone));
                        tinted = true;
                        break;
                    }
            // Selection replaces the zone's colour but leaves its opacity in force.
            if (m_selected) g_painter->setColor(Color(uint8(0), uint8(255), uint8(255)));
            thing->draw(elevated(dest, scaleFactor), scaleFactor, animate, lightView);
            if (tinted) g_painter->setOpacity(1.0f);
            if (tinted || m_selected) g_painter->resetColor();
        }
        // Added after the thing is drawn, so its elevation lifts only what lies above it. Layers
        // left out by the flags count too, which keeps the later layers at the same height
        // whichever are shown.
        elevation = std::min(elevation + thing->getThingTypeRaw()->getElevation(), MaxDrawElevation);
        m_drawElevation = uint8(elevation);
    }
}

void Tile::drawLavaVisual(const Point& dest, float scaleFactor, bool animate, LightView* lightView)
{
    const int64 now = g_clock.millis();
    const int64 remaining = m_lavaVisualEnd - now;
    // The overlay is ended here, by the first ground draw after its time has run out; no timer
    // clears it.
    if (remaining <= 0) {
        m_lavaVisualId = 0;
        return;
    }
    const float base = g_painter->getOpacity();
    if (m_lavaVisualId >= FirstLavaCell && m_lavaVisualId <= LastLavaCell) {
        const TexturePtr& texture = lavaWave();
        if (!texture || texture == g_textures.getEmptyTexture()) return;
        // Id 60017 is cell 17: column 2, row 1. The 60 cells fill 4 rows of 15, matching the 4
        // rows each frame has on the sheet.
        const int cell = m_lavaVisualId - FirstLavaCell;
        const int column = cell % LavaColumns, row = cell / LavaColumns;
        const int size = int(float(LavaCell) * scaleFactor);
        const Rect target(dest, Size(size, size));
        const auto sourceRow = [&](int sheetRow) {
            return Rect(column * LavaCell, sheetRow * LavaCell, Size(LavaCell, LavaCell));
        };
        // The closing band appears under the wave for the last 1100 ms and fades over the last
        // 400: with 200 ms left it has half the base opacity.
        if (remaining < 1100) {
            g_painter->setOpacity(base * std::min(float(remaining) / 400.0f, 1.0f));
            g_painter->drawTexturedRect(target, texture, sourceRow(row + LavaBandRow));
        }
        // Full until 1100 ms remain, gone at 750. At 925 ms the wave is at half strength over a
        // band still at full, so one passes into the other.
        const float wave = std::clamp((float(remaining) - 750.0f) / 350.0f, 0.0f, 1.0f);
        if (wave > 0) {
            g_painter->setOpacity(base * wave);
            // Each frame lasts 70 ms, a full round 1050. For row 1, frame 2 is sheet row 9. The
            // clock is shared, so neighbouring cells stay in step.
            const int frame = animate ? int((now / 70) % LavaFrames) : 0;
            g_painter->drawTexturedRect(target, texture, sourceRow(row + 4 * frame));
        }
    } else {
        ThingType* type = g_things.getThingType(m_lavaVisualId, ThingCategoryItem).get();
        const int phase = animate ? int((now / 110) % std::max(type->getAnimationPhases(), 1)) : 0;
        g_painter->setOpacity(base * std::min(float(remaining) / 450.0f, 1.0f));
        // The pattern is picked by map position, so adjoining tiles continue a multi-tile look.
        // The max with 1 keeps the remainders from dividing by zero.
        type->draw(dest, scaleFactor, 0, m_position.x % std::max(type->getNumPatternX(), 1),
                   m_position.y % std::max(type->getNumPatternY(), 1),
                   m_position.z % std::max(type->getNumPatternZ(), 1), phase, lightView);
    }
    g_painter->setOpacity(base);
}

void Tile::drawItems(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView,
                     EffectQueue* effectQueue)
{
    const bool animate = drawFlags & Qrv::DrawFlagAnimations;
    int count = 0;
    for (int i = int(m_things.size()) - 1; i >= 0 && isCommon(m_things[i]); --i)
        ++count;
    // With seven common items the two at the back of the stack, the lowest of the pile, are
    // candidates for skipping.
    int skip = std::max(count - DrawnPileItems, 0);
    // Continues from the ground pass's sum. Running this twice without a ground pass between would
    // count the items' elevation twice.
    int elevation = m_drawElevation;
    Size corpse(0, 0);
    for (int i = int(m_things.size()) - 1; i >= 0 && isCommon(m_things[i]); --i) {
        const ThingPtr& thing = m_things[i];
        ThingType* type = thing->getThingTypeRaw();
        const auto lift = [&] {
            elevation = std::min(elevation + type->getElevation(), MaxDrawElevation);
            m_drawElevation = uint8(elevation);
        };
        if (skip > 0) {
            --skip;
            // Large things, lying corpses and markers are drawn even among the skipped ones. They
            // still use up a skip, so more than five items may be drawn.
            if (type->getWidth() == 1 && type->getHeight() == 1 && !type->isLyingCorpse() && !isMarker(thing)) {
                if (lightView && type->hasLight() && type->getLight().intensity > 0)
                    lightView->addLightSource(elevated(dest + scaled(16, scaleFactor), scaleFactor), scaleFactor,
                                              type->getLight());
                // A skipped item still raises the pile, so the visible ones lie as high as if all
                // were drawn.
                lift();
                continue;
            }
        }
        // Drawn before the marker itself, so the squares end up beneath it, at the height the pile
        // has reached.
        if (isMarker(thing))
            for (const ThingPtr& other : m_things)
                if (other->isCreature() && other->self_static_cast<Creature>()->isTargetMarker())
                    other->self_static_cast<Creature>()->drawTargetMarkerSquares(elevated(dest, scaleFactor),
                                                                                 scaleFactor, animate);
        thing->draw(elevated(dest, scaleFactor), scaleFactor, animate, lightView);
        if (type->isLyingCorpse())
            corpse = Size(std::max(corpse.width(), type->getWidth()), std::max(corpse.height(), type->getHeight()));
        lift();
    }
    if (corpse.width() > 0 || corpse.height() > 0) redrawNeighbours(dest, scaleFactor, drawFlags, corpse, effectQueue);
}

void Tile::redrawNeighbours(const Point& dest, float scaleFactor, int drawFlags, const Size& corpse,
                            EffectQueue* effectQueue)
{
    const bool animate = drawFlags & Qrv::DrawFlagAnimations;
    // Without the item flag the neighbour cannot reach this method again, so the redraw does not
    // spread. Without the ground flags it keeps the elevation from its last full draw.
    const int flags = (drawFlags & (Qrv::DrawFlagOnTop | Qrv::DrawFlagCreatures | Qrv::DrawFlagEffects |
                                    Qrv::DrawFlagAnimations | Qrv::DrawFlagCreaturesAfterTiles)) |
                      Qrv::DrawFlagNeighbourRedraw;
    // A corpse of 2 by 2 covers offsets -2 to 0 on both axes: eight tiles besides this one.
    for (int x = -corpse.width(); x <= 0; ++x)
        for (int y = -corpse.height(); y <= 0; ++y) {
            if (x == 0 && y == 0) continue;
            const TilePtr& tile = g_map.getTile(m_position.translated(x, y));
            if (!tile) continue;
            const bool onTop = std::any_of(tile->m_things.begin(), tile->m_things.end(),
                                           [](const ThingPtr& thing) { return thing->isOnTop(); });
            // Walkers count only with animations on, because drawCreatures ignores the walking
            // list otherwise.
            if (!tile->hasCreature() && tile->m_effects.empty() && !(animate && !tile->m_walkingCreatures.empty()) &&
                !onTop)
                continue;
            const Point offset(int(scaleFactor * 32.0f * float(x)), int(scaleFactor * 32.0f * float(y)));
            // No light view is passed, so the second drawing does not add the neighbour's lights
            // again.
            tile->draw(dest + offset, scaleFactor, flags, nullptr, effectQueue);
        }
}

void Tile::drawCreatures(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView)
{
    const bool animate = drawFlags & Qrv::DrawFlagAnimations;
    const bool afterTiles = drawFlags & Qrv::DrawFlagCreaturesAfterTiles;
    if (animate)
        for (const CreaturePtr& creature : m_walkingCreatures) {
            if (afterTiles && creature->isSuspendedInAir()) continue;
            const Position& at = creature->getPosition();
            // A walker may stand on another tile, so it is placed from its own position. At scale
            // 1, with dest.x 100, elevation 8 and the creature one tile to the right, x is 100 +
            // 32 - 8 = 124.
            const auto along = [&](int origin, int32 creatureAxis, int32 tileAxis) {
                return int(float(origin) + scaleFactor * float((creatureAxis - tileAxis) * 32 - m_drawElevation));
            };
            creature->draw(Point(along(dest.x, at.x, m_position.x), along(dest.y, at.y, m_position.y)), scaleFactor,
                           true, lightView);
        }
    // From the back, so creatures nearer the front of the stack are painted over those behind
    // them.
    for (int i = int(m_things.size()) - 1; i >= 0; --i) {
        const ThingPtr& thing = m_things[i];
        if (!thing->isCreature()) continue;
        Creature* creature = thing->self_static_cast<Creature>().get();
        // With animations on, walking creatures are left to the walking lists; drawing them here
        // too would show them twice.
        if ((animate && creature->isWalking()) || (afterTiles && creature->isSuspendedInAir())) continue;
        creature->draw(elevated(dest, scaleFactor), scaleFactor, animate, lightView);
    }
}

void Tile::drawEffects(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView,
                       EffectQueue* effectQueue)
{
    const bool animate = drawFlags & Qrv::DrawFlagAnimations;
    RenderProfile::ScopedTimer timer(RenderProfile::g_renderProfile.stats.effectsTimeNs);
    const Point p = elevated(dest, scaleFactor);
    const Position& center = g_map.getCentralPosition();
    const int ox = m_position.x - center.x, oy = m_position.y - center.y;
    for (const ThingPtr& thing : m_effects) {
        const EffectPtr effect = thing->self_static_cast<Effect>();
        if (effectQueue && isFloorEffect(*effect)) {
            // A neighbour redraw queues nothing, since the effect would then be in the queue
            // twice. The entry holds its own EffectPtr and the lifted point, so it does not depend
            // on the tile's list afterwards.
            if (!(drawFlags & Qrv::DrawFlagNeighbourRedraw)) effectQueue->push_back({effect, p, ox, oy, lightView});
            continue;
        }
        effect->drawEffect(p, scaleFactor, animate, ox, oy, lightView);
    }
}
