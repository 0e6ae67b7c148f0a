/*
 * Puts a creature on the map or into a given rectangle, layer by layer. draw() paints from back to
 * front: glide shadow, squares, the rear part of the visuals, the outfit, their front part, the
 * suspension, and last it adds the light. drawOutfit() works out a scale and a position and goes
 * straight to drawOutfitLayers(), which both paths share. Offsets are kept in unscaled pixels
 * until they are multiplied by the scale factor; jump offsets are scaled and rounded on their own.
 * Painter colour and opacity are shared state, so the order of setting and restoring them matters.
 */
#include "game/world/Creature.h"

#include "foundation/Clock.h"
#include "foundation/Image.h"
#include "game/assets/LightView.h"
#include "game/world/CreatureDrawParts.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "graphics/Painter.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/Texture.h"

#include <algorithm>

namespace
{

using creaturedraw::phasesOf;
using creaturedraw::rounded;
using creaturedraw::typeOf;

constexpr uint16 SquareEffect = 171;
constexpr uint16 AirSuspensionEffect = 134;
// by vocation emblem 1 to 4
constexpr uint16 VocationAuraEffects[] = {157, 160, 158, 159};
constexpr uint16 TargetMarkerItem = 18175;
constexpr float GhostOpacity = 0.21f;
constexpr int OutfitPhaseMillis = 500;
constexpr int MaxTint = 215;
// the look types drawn smaller, and the one that splashes on water grounds
constexpr int SmallLookFirst = 1564, SmallLookLast = 1565, SwimmingLook = 454;
constexpr float SmallLookScale = 0.8f;
constexpr int ArrowLooks[] = {1065, 1066, 1067, 1099, 1124, 1150};

// The grounds on which the swimming look paddles: closed ranges of ids.
constexpr std::pair<uint16, uint16> WaterGrounds[] = {{622, 622},   {629, 634},     {880, 891},     {4597, 4602},
                                                      {4609, 4614}, {4653, 4655},   {4809, 4814},   {4817, 4820},
                                                      {5404, 5409}, {12456, 12456}, {14216, 14221}, {14234, 14239}};

bool isWaterGround(const TilePtr& tile)
{
    // A missing tile or ground counts as dry. The ranges hold both ends: id 630 lies in 629 to 634
    // and is water, id 623 falls between two ranges and is not.
    if (!tile) return false;
    const ItemPtr ground = tile->getGround();
    if (!ground) return false;
    const uint16 id = ground->getId();
    return std::any_of(std::begin(WaterGrounds), std::end(WaterGrounds),
                       [id](const auto& range) { return id >= range.first && id <= range.second; });
}

// Drawn under a gliding creature: a soft black ellipse, made once for the process.
const TexturePtr& glideShadow()
{
    static const TexturePtr texture = [] {
        constexpr int Width = 28, Height = 12;
        ImagePtr image(new Image(Size(Width, Height)));
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                // Alpha falls with the squared distance from the centre at (13.5, 5.5): pixel (13,
                // 5) gets 158, while corner (0, 0) comes out negative and has to be raised to 0
                // before the cast to uint8.
                const float dx = (float(x) - 13.5f) / 14.0f, dy = (float(y) - 5.5f) / 6.0f;
                const uint8 pixel[4] = {0, 0, 0, uint8(std::max(0.0f, 1.0f - dx * dx - dy * dy) * 160.0f)};
                image->setPixel(x, y, pixel);
            }
        return TexturePtr(new Texture(image));
    }();
    return texture;
}

// A look of fewer patterns than directions shows one of those it has.
int patternOfDirection(Qrv::Direction direction, const ThingType* type)
{
    // The lower bound keeps a negative direction from giving a negative pattern, the divisor of at
    // least 1 avoids a division by zero. Facing 3 on a type of two patterns shows pattern 1. The
    // type must not be null.
    return std::max(0, Creature::facingOf(direction)) % std::max(1, type->getNumPatternX());
}

} // namespace

void Creature::draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView)
{
    // Target markers stop here; their squares come from drawTargetMarkerSquares().
    if (!canBeSeen() || isTargetMarker()) return;
    const float s = scaleFactor;
    Point walk = animate ? getGlideOffset() : Point();
    if (motion().gliding) {
        walk += glideOrbitOffset();
        const TexturePtr& shadow = glideShadow();
        // The jump offset is left out on purpose of this position, so the shadow stays at ground
        // level when the body is lifted.
        g_painter->drawTexturedRect(Rect(dest + (walk + Point(2, 22)) * s, shadow->getSize() * s), shadow);
    }
    const Point displacement = getDisplacement();
    if (m_showTimedSquare && animate) drawSquare(dest, s, walk - displacement, m_timedSquareColor);
    if (m_showStaticSquare && animate) drawSquare(dest, s, walk - displacement, m_staticSquareColor);

    // Kept until the end of the method. The ghost factor multiplies what was set, so 0.5 becomes
    // 0.105, and it dims the visuals as well as the outfit; the shadow and squares are already
    // painted by then.
    const float opacity = g_painter->getOpacity();
    if (isLocalPlayer() && m_ghostTransparent) g_painter->setOpacity(opacity * GhostOpacity);
    drawSuspensionShader("Vorlan Air Suspension Back", dest, walk, s);
    // Chosen once, so that the rear and the front pass show the same visual even if an opening
    // runs out between them.
    const int visual = selectAuraVisual(m_auraFlags, m_auraEffect, m_auraTimer.ticksElapsed());
    // Screen y grows downwards, so subtracting the jump offset lifts the creature.
    const Point point = dest + (walk - displacement) * s - rounded(motion().jumpOffset, s);
    drawAuraVisual(visual, point, s, animate, true, lightView, -1);
    if (animate) drawRockOrbit(point, s, 0);
    drawForgeStars(point, s, 0);
    // Held for both layers. While it is null, the vocation aura may show in its place further
    // down.
    const TexturePtr sheet = getElementalSheet();
    if (sheet) drawElementalSheet(sheet, point, s, animate, 0);
    if (animate && getPetPassiveEnd() > g_clock.millis()) drawPetGlow(dest + walk * s, s);
    drawFrostSet(point, s, animate, 0);

    // A gliding creature keeps its standing phase, since its movement comes from the offset and
    // not from steps. The null light view means that the outfit's types add no light here.
    drawOutfitLayers(dest + walk * s, s, animate && !motion().gliding, animate, m_direction, nullptr,
                     (m_auraFlags & 0x80) != 0);

    drawFrostSet(point, s, animate, 1);
    if (animate) drawRockOrbit(point, s, 1);
    drawForgeStars(point, s, 1);
    if (sheet)
        drawElementalSheet(sheet, point, s, animate, 1);
    else if ((m_auraFlags & AuraVocation) && m_vocationEmblem != 0)
        drawVocationAura(point, s, animate, lightView);
    // 1042 has no front pass, so its front phases are not shown. Part 1 limits the double looks to
    // their second aura; 1043 is a single aura and ignores it.
    if (visual == 1043 || visual == 1046 || visual == 1047)
        drawAuraVisual(visual, point, s, animate, false, lightView, 1);
    const CreatureMotion& now = motion();
    // Water goes first when both flags are set. Air alone tries the shader, and the effect sprite
    // is the fallback for when that call returns false.
    if (now.suspendedInWater && (now.suspendedInAir || isLeavingWaterSuspension()))
        drawWaterSuspension(dest, walk, s, lightView);
    if (now.suspendedInAir && !now.suspendedInWater && !now.gliding &&
        !drawSuspensionShader("Vorlan Air Suspension", dest, walk, s))
        drawAirSuspension(dest, walk, s, lightView);
    g_painter->setOpacity(opacity);
    markFootstepDrawn();
    addLight(dest, walk, s, lightView);
}

int Creature::facingOf(Qrv::Direction direction)
{
    // Diagonals show the sideways look. Any other value passes through unchanged, even one out of
    // range, which is why patternOfDirection() bounds the result again.
    switch (direction) {
    case Qrv::NorthEast:
    case Qrv::SouthEast:
        return Qrv::East;
    case Qrv::SouthWest:
    case Qrv::NorthWest:
        return Qrv::West;
    default:
        return int(direction);
    }
}

void Creature::drawSquare(const Point& dest, float scaleFactor, const Point& offset, const Color& color)
{
    ThingType* effect = typeOf(SquareEffect, ThingCategoryEffect);
    if (!effect) return;
    const TexturePtr& texture = effect->getTexture(0);
    if (!texture) return;
    // Cut to whole pixels: a scale of 1.5 gives a side of 48.
    const int side = int(scaleFactor * 32.0f);
    g_painter->setColor(color);
    g_painter->drawTexturedRect(Rect(dest + offset * scaleFactor, Size(side, side)), texture);
    // Goes to white, not to the former colour, so a caller that needs another one must set it
    // again.
    g_painter->setColor(Color::white);
}

void Creature::drawVocationAura(const Point& point, float scaleFactor, bool animate, LightView* lightView)
{
    // Wraps the emblem onto the four entries: 1 gives index 0 and effect 157, 4 gives index 3 and
    // effect 159, 5 starts over at 157.
    ThingType* effect = typeOf(VocationAuraEffects[(m_vocationEmblem + 3) % 4], ThingCategoryEffect);
    if (!effect) return;
    const int phase = animate ? int(g_clock.millis() / 140 % phasesOf(effect)) : 0;
    effect->draw(point, scaleFactor, 0, 0, 0, 0, phase, lightView);
}

void Creature::drawAirSuspension(const Point& dest, const Point& walk, float scaleFactor, LightView* lightView)
{
    ThingType* effect = typeOf(AirSuspensionEffect, ThingCategoryEffect);
    if (!effect) return;
    // Runs on the clock alone, 100 ms a phase, so it moves even when draw() was asked for a still
    // picture.
    const int phase = int(g_clock.millis() / 100 % phasesOf(effect));
    effect->draw(dest + (walk + Point(32, 32)) * scaleFactor - rounded(motion().jumpOffset, scaleFactor), scaleFactor,
                 0, 0, 0, 0, phase, lightView);
}

void Creature::addLight(const Point& dest, const Point& walk, float scaleFactor, LightView* lightView)
{
    if (!lightView) return;
    // A copy, so that the player's minimum does not stick to m_light. Intensity 0 with colour 0
    // becomes intensity 3 with colour 215, while an intensity of 5 stays 5.
    Light light = m_light;
    // the player always sees a little around itself in the dark and underground
    if (isLocalPlayer() && (g_map.getLight().intensity < 64 || m_position.z > 7)) {
        light.intensity = std::max<uint8>(light.intensity, 3);
        if (light.color == 0 || light.color > MaxTint) light.color = MaxTint;
    }
    if (light.intensity == 0) return;
    lightView->addLightSource(dest + (walk + Point(16, 16)) * scaleFactor, scaleFactor, light);
}

// Settles the phase first, then paints the mount, then base, masks and armor for each pattern row,
// so that later rows cover earlier ones. It leaves the painter's colour white on both ways out.
void Creature::drawOutfitLayers(Point dest, float scaleFactor, bool animateWalk, bool animate, Qrv::Direction direction,
                                LightView* lightView, bool overlays)
{
    g_painter->setColor(m_outfitColor);
    if (m_outfit.getCategory() != ThingCategoryCreature) {
        drawNonCreatureOutfit(dest, scaleFactor, animate, lightView);
        g_painter->setColor(Color::white);
        return;
    }
    ThingType* type = getThingTypeRaw();
    float s = scaleFactor;
    int phase = outfitPhase(type, animateWalk, animate);
    const int look = m_outfit.getId();
    // The offset needs the full scale, so it comes before s shrinks. The phases then run from 1 to
    // n - 1 even at rest, leaving out phase 0: with 9 phases, 1250 ms gives 12 % 8 + 1 = 5.
    if (look >= SmallLookFirst && look <= SmallLookLast) {
        dest += getOutfitSizeOffset(type->getSize(), s);
        s *= SmallLookScale;
        if (animate && type->getAnimationPhases() > 1)
            phase = int(g_clock.millis() / 100 % (type->getAnimationPhases() - 1)) + 1;
    }
    if (look == SwimmingLook && animate && type->getAnimationPhases() > 1 && isWaterGround(getTile())) {
        const int64 step = g_clock.millis() / 150;
        // Two phases need their own case: the other formula would count modulo 1 and stay on phase
        // 1. With 5 phases, step 7 gives 7 % 4 + 1 = 4.
        phase = type->getAnimationPhases() == 2 ? int(step % 2) : int(step % (type->getAnimationPhases() - 1)) + 1;
    }
    OutfitFrame frame{type, facingOf(direction), patternOfDirection(direction, type), 0, phase};
    if (m_outfit.getMount() != 0) {
        ThingType* mount = typeOf(m_outfit.getMount(), ThingCategoryCreature);
        // A mount id without a type drops only the animal; the rider below still takes the mounted
        // pattern.
        if (mount) {
            dest -= mount->getDisplacement() * s;
            mount->draw(dest, s, 0, patternOfDirection(direction, mount), 0, 0, phase, lightView);
            dest += getDisplacement() * s;
        }
        // Pattern 1 is the mounted look. A type with a single z pattern stays at 0 instead of
        // asking for one it lacks.
        frame.zPattern = std::clamp(type->getNumPatternZ() - 1, 0, 1);
    }
    dest -= rounded(motion().jumpOffset, s);
    // Takes the frame, so it must follow the choice of the z pattern.
    const ArmorPass armor = beginArmor(frame);
    for (int y = 0; y < type->getNumPatternY(); ++y) {
        // Row 0 is the outfit itself, row y the addon of bit y - 1: an addon value of 2 draws rows
        // 0 and 2 and skips row 1.
        if (y > 0 && !(m_outfit.getAddons() & (1 << (y - 1)))) continue;
        drawOutfitBase(frame, dest, s, y, lightView);
        if (type->getLayers() > 1) drawMasks(type, dest, s, frame.xPattern, y, frame.zPattern, phase);
        if (armor.shader && phase < type->getAnimationPhases()) drawArmorLayer(armor, frame, dest, s, y);
    }
    if (overlays) {
        if (std::find(std::begin(ArrowLooks), std::end(ArrowLooks), look) != std::end(ArrowLooks))
            drawArrowOverlay(frame, dest, s);
        drawEyesOverlay(frame, dest, s);
    }
    g_painter->setColor(Color::white);
}

void Creature::drawNonCreatureOutfit(const Point& dest, float scaleFactor, bool animate, LightView* lightView)
{
    const ThingCategory category = m_outfit.getCategory();
    ThingType* type = typeOf(m_outfit.getAuxId(), category);
    if (!type) return;
    const bool effect = category == ThingCategoryEffect;
    // an effect leaves out its first and last phase
    const int phases = effect ? std::max(1, type->getAnimationPhases() - 2) : type->getAnimationPhases();
    int phase = 0;
    // An effect of 10 phases counts 8 of them: at 1700 ms this gives 3, which the shift below
    // turns into phase 4. A still picture takes the last one counted, here 7 and then 8.
    if (phases > 1)
        phase = animate ? int(g_clock.millis() % (phases * OutfitPhaseMillis) / OutfitPhaseMillis) : phases - 1;
    // past the last phase of an effect of one phase is its only one
    if (effect) phase = std::min({phase + 1, phases, phasesOf(type) - 1});
    const Point displacement = effect ? Point(8, 8) : Point(0, 0);
    type->draw(dest - displacement * scaleFactor, scaleFactor, 0, 0, 0, 0, phase, lightView);
}

int Creature::outfitPhase(ThingType* type, bool animateWalk, bool animate)
{
    // These types ignore walking and run through their phases about once a second: 8 phases last
    // 125 ms each, so 1300 ms shows phase 2. The bound on the step guards the division when there
    // are more than 1000 phases.
    if (animate && type->hasAttr(ThingAttrAnimateAlways)) {
        const int phases = phasesOf(type);
        const int step = std::max(1, 1000 / phases);
        return int(g_clock.millis() % (step * phases) / step);
    }
    return animateWalk ? m_walkAnimationPhase : 0;
}

void Creature::drawMasks(ThingType* type, const Point& dest, float scaleFactor, int xPattern, int yPattern,
                         int zPattern, int phase)
{
    // Saved because the row loop of drawOutfitLayers() goes on after this: without the restore,
    // the next addon would start with the feet colour and still multiply.
    const Color color = g_painter->getColor();
    const Painter::CompositionMode mode = g_painter->getCompositionMode();
    // Multiplying tints what is already painted, so the masks must follow the base of their own
    // row.
    g_painter->setCompositionMode(Painter::CompositionMultiply);
    // texture layer 4 is the yellow mask, 1 to 3 red, green and blue
    const std::pair<const Color&, int> masks[] = {{m_outfit.getHeadColor(), 4},
                                                  {m_outfit.getBodyColor(), 1},
                                                  {m_outfit.getLegsColor(), 2},
                                                  {m_outfit.getFeetColor(), 3}};
    for (const auto& [maskColor, layer] : masks) {
        g_painter->setColor(maskColor);
        type->draw(dest, scaleFactor, layer, xPattern, yPattern, zPattern, phase);
    }
    g_painter->setColor(color);
    g_painter->setCompositionMode(mode);
}

int Creature::getExactSize(int, int, int, int, int)
{
    // The arguments are ignored. The result is the largest size over the layers and worn addons,
    // facing south in phase 0.
    ThingType* type = getThingTypeRaw();
    const int zPattern = m_outfit.getMount() != 0 ? 1 : 0;
    int exact = 0;
    for (int layer = 0; layer < type->getLayers(); ++layer)
        for (int y = 0; y < type->getNumPatternY(); ++y) {
            if (y > 0 && !(m_outfit.getAddons() & (1 << (y - 1)))) continue;
            exact = std::max(exact, type->getExactSize(layer, patternOfDirection(Qrv::South, type), y, zPattern, 0));
        }
    return exact;
}

void Creature::drawOutfit(const Rect& destRect, bool resize)
{
    if (!destRect.isValid()) return;
    int exact = 0;
    if (isTargetMarker()) {
        if (ThingType* marker = typeOf(TargetMarkerItem, ThingCategoryItem)) exact = marker->getExactSize();
    } else if (m_outfit.getCategory() == ThingCategoryCreature) {
        exact = getExactSize();
    } else if (ThingType* type = typeOf(m_outfit.getAuxId(), m_outfit.getCategory())) {
        exact = type->getExactSize();
    }
    // At least 1, as the next line divides by it and a missing type leaves the size at 0. Without
    // resizing, 48 pixels fill the shorter side for every creature, which keeps their relative
    // sizes.
    const int frameSize = resize ? std::max(1, exact) : 48;
    const float s = float(std::min(destRect.width(), destRect.height())) / float(frameSize);
    const int half = int(float(frameSize) * s * 0.5f);
    // Puts the bottom right of the 32-pixel tile on the bottom right of the centred frame. In a 96
    // × 96 rectangle without resizing, s is 2 and half is 48, so the tile starts 48 - 64 = -16
    // from the centre, before the displacement is added.
    const Point dest = destRect.center() + Point(half, half) - (Point(32, 32) - getDisplacement()) * s;
    // No walking and no overlays, but types that animate always still move here.
    drawOutfitLayers(dest, s, false, true, Qrv::South, nullptr, false);
}

Point Creature::getInfoOffset()
{
    // The result is in unscaled pixels. A tile's elevation moves it up and left, and during a
    // glide getGlideOffset() replaces m_walkOffset so that the movement is not counted twice.
    Point offset;
    if (m_walking) {
        if (m_walkingTile) offset = Point(-m_walkingTile->getDrawElevation(), -m_walkingTile->getDrawElevation());
        if (!motion().gliding) offset += m_walkOffset;
    } else if (const TilePtr tile = getTile()) {
        offset -= Point(tile->getDrawElevation(), tile->getDrawElevation());
    }
    if (motion().gliding) offset += glideOrbitOffset() + getGlideOffset();
    return offset;
}

void Creature::drawTargetMarkerSquares(const Point& dest, float scaleFactor, bool animate)
{
    if (!isTargetMarker() || !animate) return;
    const Point displacement = getDisplacement();
    // Same base as the squares in draw(), moved by 4 and 12 pixels for the marker.
    const Point offset = getGlideOffset() - displacement + Point(4, 12);
    if (m_showTimedSquare) drawSquare(dest, scaleFactor, offset, m_timedSquareColor);
    if (m_showStaticSquare) drawSquare(dest, scaleFactor, offset, m_staticSquareColor);
}
