/*
 * Draws the pet glow, the air suspension, the outfit's base, its armour, its arrow and its eyes,
 * mostly as textured quads coloured by a fragment program. For the outfit's visuals a draw first
 * finds the frame in the built phase texture, then places it through framePoint, which turns a
 * point of the frame into one relative to the creature. The program is then bound by useShader,
 * given its uniforms and used for the quad, inside a PainterStateScope that bounds the changes of
 * colour, opacity and program. Armour takes two steps: beginArmor measures the body and the worn
 * addons together, and drawArmorLayer draws one layer from that shared result.
 */
#include "game/world/Creature.h"

#include "foundation/Clock.h"
#include "foundation/Image.h"
#include "foundation/stdext/math.h"
#include "game/assets/ShaderManager.h"
#include "game/assets/ThingType.h"
#include "game/world/CreatureDrawParts.h"
#include "graphics/Graphics.h"
#include "graphics/Painter.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/PainterStateScope.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

// The creature visuals drawn through fragment programs. The scripts make every program but the
// pet's glow, so each visual looks its program up by name at every draw and has a way of its own
// when there is none: the glow a soft disc, the eyes single pixels, the air suspension its effect;
// armour, arrow and the pets' outfit programs are left out.

namespace
{

// Looks in this range, both ends included, are drawn at SmallLookScale, so the glow shrinks its
// frame and margins for them.
constexpr int SmallLookFirst = 1564, SmallLookLast = 1565;
constexpr float SmallLookScale = 0.8f;
constexpr int FadeInMillis = 220, FadeOutMillis = 650;
constexpr int ArmorRevealMillis = 1400;
constexpr int AirGlowMode = 3;
constexpr uint8 PetOutfitBit = 0x10;
// The same rate as the breath in the glow program, so both forms of the glow pulse alike: one
// pulse lasts 2 pi / 5.8, about 1.08 seconds.
constexpr float PulseRate = 5.8f;
const char* const PetGlowName = "Pet Passive Glow";
// The order matters: drawOutfitBase picks an entry by two bits of the aura flags, so the array
// needs four entries.
const char* const PetOutfitShaders[] = {"Pet Circle White", "Pet Party", "Pet Rainbow", "Pet Heat"};

// Works in p, which runs from -1 to 1 across the quad. The haze is a rippling band around radius
// 0.66 with a faint fill inside it, and three glints circle near its outer rim. The edge term
// reaches zero at radius 0.99, so the quad's corners stay clear. u_PetAir at 0 gives the warm
// colours, at 1 the blue ones, and it also turns the orbit the other way, from 1.2 to -1.7 radians
// a second.
const char* const PetGlowSource = R"(
varying mediump vec2 v_TexCoord;
uniform lowp float u_Opacity;
uniform highp float u_PetAge;
uniform lowp float u_PetAir;

highp float glint(highp vec2 p, highp float angle, highp float radius)
{
    highp vec2 delta = abs(p - radius * vec2(cos(angle), sin(angle)));
    highp float bloom = 1.0 - smoothstep(0.025, 0.119, length(delta));
    highp float core = 1.0 - smoothstep(0.005, 0.043, delta.x + delta.y);
    return 0.19 * bloom + 0.65 * core;
}

void main()
{
    highp vec2 p = 2.0 * v_TexCoord - 1.0;
    highp float time = u_PetAge;
    highp float angle = atan(p.y, p.x + 0.0001);
    highp float ripple = 0.04 * sin(4.0 * angle + 4.5 * time) + 0.035 * sin(7.0 * angle - 3.2 * time);
    highp float radius = length(p);
    highp float edge = 1.0 - smoothstep(0.78, 0.99, radius);
    highp float breath = 0.5 + 0.5 * sin(5.8 * time);
    highp float band = (radius - 0.66 - ripple) / 0.19;
    highp float haze = exp(-band * band) * (0.29 + 0.085 * breath) + (1.0 - smoothstep(0.15, 0.76, radius)) * 0.12;
    highp float orbit = time * mix(1.2, -1.7, u_PetAir);
    highp float sparks = glint(p, orbit + 0.35, 0.77) + 0.80 * glint(p, orbit + 2.44, 0.71) +
                         0.72 * glint(p, orbit + 4.61, 0.80);
    lowp vec3 glow = mix(vec3(1.0, 0.36, 0.04), vec3(0.09, 0.76, 0.89), u_PetAir);
    lowp vec3 spark = mix(vec3(1.0, 0.87, 0.52), vec3(0.72, 0.98, 1.0), u_PetAir);
    lowp vec3 colour = mix(glow, spark, clamp(1.1 * sparks + 0.12 * breath, 0.0, 1.0));
    gl_FragColor = vec4(colour, min(0.79, haze + sparks) * edge * u_Opacity);
}
)";

float smoothstep(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    return (3.0f - 2.0f * x) * x * x;
}

int nearest(float value)
{
    return int(stdext::round(value));
}

using Pixel = std::array<uint8, 4>;

// Asks pixel for the four bytes of each place, row by row, with x and y from 0 to side - 1. The
// returned Pixel is a temporary, so the pointer given to setPixel is good only until that
// statement ends.
TexturePtr imageTexture(int side, bool smooth, const std::function<Pixel(int, int)>& pixel)
{
    ImagePtr image(new Image(Size(side, side)));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image->setPixel(x, y, pixel(x, y).data());
    TexturePtr texture(new Texture(image));
    if (smooth) texture->setSmooth(true);
    return texture;
}

// What a program is drawn over: the program colours every pixel itself.
TexturePtr blankTexture(int side)
{
    return imageTexture(side, false, [](int, int) { return Pixel{255, 255, 255, 255}; });
}

// the glow without a program: a ring fading into the middle and out at the edge
TexturePtr glowDisc(uint8 red, uint8 green, uint8 blue)
{
    constexpr int Side = 48;
    return imageTexture(Side, true, [=](int x, int y) {
        // Pixel centres are mapped to -1 to 1, so the disc is symmetric: column 0 gives about
        // -0.98 and column 47 about 0.98.
        const float u = 2.0f * (float(x) + 0.5f) / Side - 1.0f, v = 2.0f * (float(y) + 0.5f) / Side - 1.0f;
        const float d = std::sqrt(u * u + v * v);
        // The first factor rises from the middle outwards, the second fades from distance 0.48 to
        // nothing at 0.98. The middle gets 0.13, a byte of 33; at 0.48 it is about 0.36, a byte of
        // 91; the corners get 0.
        const float alpha = (smoothstep((d - 0.16f) / 0.47f) * 0.3f + 0.13f) * (1.0f - smoothstep((d - 0.48f) * 2.0f));
        return Pixel{red, green, blue, uint8(int(alpha * 255.0f))};
    });
}

// A local static: the texture is made at the first call and the reference stays good afterwards.
// The eye quads use this one, the glow blank32 and the suspension blank64.
const TexturePtr& blank8()
{
    static const TexturePtr texture = blankTexture(8);
    return texture;
}

const TexturePtr& blank32()
{
    static const TexturePtr texture = blankTexture(32);
    return texture;
}

const TexturePtr& blank64()
{
    static const TexturePtr texture = blankTexture(64);
    return texture;
}

// Both discs are made at the first call, whichever is asked for.
const TexturePtr& fallbackGlow(bool air)
{
    static const TexturePtr fire = glowDisc(255, 120, 35);
    static const TexturePtr airy = glowDisc(49, 197, 224);
    return air ? airy : fire;
}

// A script's program by its name, where shaders can be used and it linked: one that failed would
// only log its failure again at every bind.
PainterShaderProgramPtr usableShader(const std::string& name)
{
    if (!g_graphics.canUseShaders()) return nullptr;
    PainterShaderProgramPtr shader = g_shaders.getShader(name);
    return shader && shader->isLinked() ? shader : nullptr;
}

// The glow's own program, made the first time it is asked for; a failed one stays in the manager
// unlinked, so it is not made again.
PainterShaderProgramPtr petGlowShader()
{
    if (!g_shaders.getShader(PetGlowName)) g_shaders.createFragmentShaderFromCode(PetGlowName, PetGlowSource);
    return usableShader(PetGlowName);
}

// set on the painter first, so that what it holds back is drawn with the program before
void useShader(const PainterShaderProgramPtr& shader)
{
    g_painter->setShaderProgram(shader);
    shader->bind();
}

// the frames of a built phase, null for a phase without a texture
const PhaseFrames* framesOf(ThingType* type, int phase)
{
    // The phase is not checked here; drawPetGlow and beginArmor compare it with the type's phase
    // count first. The result points into the type's phase data, so each draw fetches it anew
    // instead of keeping it, as drawArmorLayer does after beginArmor.
    if (type->isNull() || !type->getTexture(phase)) return nullptr;
    return &type->getPhaseTexture(phase)->frames;
}

// the index of a frame whose entries exist, -1 for none
int frameIndex(const PhaseFrames& frames, const ThingType* type, int xPattern, int yPattern, int zPattern)
{
    // Callers must test for a negative result before casting it to size_t. They then read offsets
    // and originRects with the same index, so those must be as long as frameRects; spans may be
    // shorter and is checked where it is read.
    const int index = type->getTextureIndex(0, xPattern, yPattern, zPattern);
    return index >= 0 && size_t(index) < frames.frameRects.size() ? index : -1;
}

// where a point of a frame lies from the creature's point, unscaled
Point framePoint(const ThingType* type, int xPattern, const Point& inFrame)
{
    // A type larger than one cell reaches left and up from the creature's tile, so its extra cells
    // are taken off. With 2 x 2 cells, a displacement of (8, 8) and no draw offset, the frame's
    // point (0, 0) lies at (-40, -40).
    const Point cells((type->getWidth() - 1) * 32, (type->getHeight() - 1) * 32);
    return inFrame - type->getDisplacement() + type->getDrawOffset(xPattern) - cells;
}

} // namespace

Point Creature::getOutfitSizeOffset(const Size& typeSize, float scaleFactor)
{
    // At scale 1 one cell gives 3.2, rounded to 3, two cells give 16 and three give 28.8, rounded
    // to 29. The scale is applied before the rounding, so the error stays within a pixel at any
    // zoom.
    const auto side = [scaleFactor](int cells) {
        return nearest((float(cells - 2) * 16.0f * SmallLookScale + 16.0f) * scaleFactor);
    };
    return Point(side(typeSize.width()), side(typeSize.height()));
}

// Places a quad around the visible box of the outfit's standing frame and draws it with the glow
// program or, without one, with a prepared disc. Nothing is drawn outside the passive's time, for
// a look that is no creature, or when the frame is empty.
void Creature::drawPetGlow(const Point& dest, float scaleFactor)
{
    const CreatureEffectState& effects = effectState();
    // The differences are cut to 32 bits and read as signed, so a start that lies ahead comes out
    // negative and ends the draw. Equal start and end give a total of 0, which draws nothing
    // either.
    const int age = int(uint32(g_clock.millis() - effects.petPassiveStart));
    const int total = int(uint32(effects.petPassiveEnd - effects.petPassiveStart));
    if (age >= total || age < 0) return;
    // The smallest of the three wins, so a short passive may start to fade out before it is fully
    // in. With a total of 5000, an age of 110 gives 110 / 220 = 0.5 and an age of 4675 gives 325 /
    // 650 = 0.5.
    const float alpha = std::min({float(total - age) / FadeOutMillis, float(age) / FadeInMillis, 1.0f});
    if (alpha <= 0 || m_outfit.getCategory() != ThingCategoryCreature) return;
    const float s = scaleFactor;
    const int look = m_outfit.getId();
    const bool air = look >= SmallLookFirst && look <= SmallLookLast;
    const float f = air ? SmallLookScale : 1.0f;
    ThingType* type = getThingTypeRaw();
    int xPattern = facingOf(m_direction);
    if (xPattern < 0 || xPattern >= type->getNumPatternX()) xPattern = 0;
    // Phase 0 of the body without addons is measured whatever the creature is doing, so the glow
    // keeps its size while the walk animation runs.
    const PhaseFrames* frames = type->getAnimationPhases() > 0 ? framesOf(type, 0) : nullptr;
    const int index = frames ? frameIndex(*frames, type, xPattern, 0, 0) : -1;
    if (index < 0) return;
    const Rect& r = frames->frameRects[size_t(index)];
    if (!r.isValid() || r.isEmpty()) return;

    // The middle of the visible box, not of the cell, since a frame may fill just a part of its
    // cell.
    const Point centre =
        framePoint(type, xPattern, frames->offsets[size_t(index)] + Point(r.width() / 2, r.height() / 2));
    const Point sizeOffset = air ? getOutfitSizeOffset(type->getSize(), s) : Point();
    // The jump offset is subtracted so that the glow rises with the creature, and scaled by f like
    // the frame. dest and sizeOffset are already in screen pixels and stay outside the scaling.
    const int x = dest.x + sizeOffset.x + nearest((float(centre.x) - motion().jumpOffset.x) * f * s);
    const int y = dest.y + sizeOffset.y + nearest((float(centre.y) - motion().jumpOffset.y) * f * s);
    // The margin around the box is scaled by s but not by f. A box of 32 x 40 at scale 1 gives a
    // quad of 47 x 54; for a small look it gives 35.6, rounded to 36, by 42. At least one pixel is
    // kept at tiny scales.
    const int w = std::max(1, nearest(((air ? 10.0f : 15.0f) + f * float(r.width())) * s));
    const int h = std::max(1, nearest(((air ? 10.0f : 14.0f) + f * float(r.height())) * s));
    const Rect quad(x - (w >> 1), y - (h >> 1), Size(w, h));
    const float t = float(age) / 1000.0f;
    // The colour follows the passive's mode while the size follows the look, so air and airGlow
    // may differ.
    const bool airGlow = getPetPassiveMode() == AirGlowMode;

    PainterStateScope state;
    g_painter->setColor(Color::white);
    g_painter->setOpacity(alpha * state.opacity());
    const PainterShaderProgramPtr shader =
        g_painter->hasShaders() && g_graphics.canUseShaders() && g_graphics.shouldUseShaders() ? petGlowShader()
                                                                                               : nullptr;
    if (shader) {
        // The program must be bound before its uniforms are set, and they must be set before the
        // quad is drawn. The other visuals keep the same order.
        useShader(shader);
        shader->setUniformByName("u_PetAge", t);
        shader->setUniformByName("u_PetAir", airGlow ? 1.0f : 0.0f);
        g_painter->drawTexturedRect(quad, blank32());
        return;
    }
    // The disc cannot breathe by itself, so the pulse goes into the opacity, between 0.76 and 1
    // times the faded value. Alpha appears again because this starts from the scope's opacity, not
    // from the one set above.
    g_painter->setOpacity((0.88f + 0.12f * std::sin(PulseRate * t)) * alpha * state.opacity());
    g_painter->drawTexturedRect(quad, fallbackGlow(airGlow));
}

// Tells whether it drew: false means nothing was drawn or changed on the painter, and the caller
// is free to show the suspension in another way. Water suspensions and glides are refused although
// they also set suspendedInAir.
bool Creature::drawSuspensionShader(const std::string& shaderName, const Point& dest, const Point& walk,
                                    float scaleFactor)
{
    const CreatureMotion& now = motion();
    if (!now.suspendedInAir || now.suspendedInWater || now.gliding) return false;
    const PainterShaderProgramPtr shader = usableShader(shaderName);
    if (!shader) return false;
    const float s = scaleFactor;
    // This lift already includes the scale, so it is taken from the centre after scaling, while
    // walk and displacement are unscaled and go inside the bracket.
    const Point lift = creaturedraw::rounded(now.jumpOffset, s);
    const Point displacement = getDisplacement();
    const Point centre = dest + Point(walk.x + 16 - displacement.x, walk.y + 12 - displacement.y) * s;
    const int side = std::max(1, nearest(108.0f * s));
    const float elapsed = float(now.jumpTimer.ticksElapsed());
    // Fades in over the first 160 ms and out over the last 180. For a duration of 1000, elapsed 80
    // and elapsed 910 both give 0.5. The lower clamp matters when a draw comes after the duration
    // but before updateJump has ended the suspension.
    const float fade = std::clamp(std::min((now.jumpDuration - elapsed) / 180.0f, elapsed / 160.0f), 0.0f, 1.0f);

    PainterStateScope state;
    g_painter->setOpacity(state.opacity() * fade);
    g_painter->setColor(Color::white);
    useShader(shader);
    g_painter->drawTexturedRect(
        Rect(centre.x - lift.x - (side >> 1), centre.y - lift.y - (side >> 1), Size(side, side)), blank64());
    return true;
}

// Draws one pattern row of the outfit, 0 for the body and higher ones for addons. The pet program
// goes around the normal draw, so both ways place the picture alike; without a program or a usable
// frame the plain draw is made.
void Creature::drawOutfitBase(const OutfitFrame& frame, const Point& dest, float scaleFactor, int yPattern,
                              LightView* lightView)
{
    ThingType* type = frame.type;
    // The light goes with the body alone, or each addon row would add it again.
    LightView* light = yPattern == 0 ? lightView : nullptr;
    // For a pet, bits 5 and 6 choose the program: flags of 0x50 give (0x50 >> 5) & 3 = 2, the
    // third name. Players are left out because these bits mean other things for them.
    const PainterShaderProgramPtr shader =
        !isPlayer() && (m_auraFlags & PetOutfitBit) ? usableShader(PetOutfitShaders[(m_auraFlags >> 5) & 3]) : nullptr;
    const PhaseFrames* frames = shader ? framesOf(type, frame.phase) : nullptr;
    const int index = frames ? frameIndex(*frames, type, frame.xPattern, yPattern, frame.zPattern) : -1;
    const Rect r = index >= 0 ? frames->frameRects[size_t(index)] : Rect();
    if (!r.isValid() || r.isEmpty()) {
        type->draw(dest, scaleFactor, 0, frame.xPattern, yPattern, frame.zPattern, frame.phase, light);
        return;
    }
    const Size texture = type->getTexture(frame.phase)->getSize();
    const float texW = float(texture.width()), texH = float(texture.height());
    PainterStateScope state;
    useShader(shader);
    // The frame's place in texture coordinates, so the program can tell positions within the frame
    // from those in the whole sheet. A 32 x 48 frame at (64, 0) of a 256 x 128 texture gives 0.25,
    // 0, 0.125 and 0.375.
    shader->setUniformByName("u_PetFrame", float(r.left()) / texW, float(r.top()) / texH, float(r.width()) / texW,
                             float(r.height()) / texH);
    shader->setUniformByName("u_PetFrameSize", float(r.width()), float(r.height()));
    type->draw(dest, scaleFactor, 0, frame.xPattern, yPattern, frame.zPattern, frame.phase, light);
}

// Measures the body and the worn addons as one figure, so that the later layers share one reveal.
// It must run before drawArmorLayer with the same frame, and the result may come back without a
// program; that has to be tested first, since drawArmorLayer uses the program unchecked.
Creature::ArmorPass Creature::beginArmor(const OutfitFrame& frame)
{
    ArmorPass armor;
    armor.mode = getArmorMode();
    if (armor.mode == 0) return armor;
    ThingType* type = frame.type;
    const PainterShaderProgramPtr shader = usableShader("Vorlan Armor Volume");
    const PhaseFrames* frames =
        shader && frame.phase < type->getAnimationPhases() ? framesOf(type, frame.phase) : nullptr;
    if (!frames) return armor;
    bool first = true;
    for (int y = 0; y < type->getNumPatternY(); ++y) {
        // Row 0 is the body and is always taken; row y belongs to addon bit y - 1. Addons of 2
        // thus take rows 0 and 2.
        if (y > 0 && !(m_outfit.getAddons() & (1 << (y - 1)))) continue;
        const int index = frameIndex(*frames, type, frame.xPattern, y, frame.zPattern);
        if (index < 0) continue;
        const Rect& r = frames->frameRects[size_t(index)];
        if (!r.isValid() || r.isEmpty()) continue;
        const Point& offset = frames->offsets[size_t(index)];
        const int bottom = offset.y + r.height();
        // The first usable row sets the top outright, so the value it started with cannot win the
        // minimum.
        armor.top = first ? offset.y : std::min(armor.top, offset.y);
        armor.maxBottom = std::max(armor.maxBottom, bottom);
        first = false;
        // Just the body in mode 1 has a use for the feet; other rows add to the height and no
        // more.
        if (y != 0 || armor.mode != 1) continue;
        // the feet: the middle of the lowest span, else of the box
        const FrameSpan shins = size_t(index) < frames->spans.size() ? frames->spans[size_t(index)][4] : FrameSpan();
        // Counted from the cell's corner, like the offsets. With an offset of 10 and a span from 4
        // to 13 the x is 10 + 17 / 2 = 18; a negative left edge marks a missing span.
        armor.ground =
            Point(shins.left >= 0 ? offset.x + (shins.left + shins.right) / 2 : offset.x + r.width() / 2, bottom);
    }
    // Handed over last, so that the early returns above give a pass without a program.
    armor.shader = shader;
    // Grows evenly and then stays at 1: 700 ms after the start it is 0.5.
    armor.reveal = std::min(1.0f, float(g_clock.millis() - getArmorStart()) / ArmorRevealMillis);
    return armor;
}

// Draws the texture of one row again through the armour program, over the same place as the
// outfit. The row is looked up anew, and one without a visible frame is skipped.
void Creature::drawArmorLayer(const ArmorPass& armor, const OutfitFrame& frame, const Point& dest, float scaleFactor,
                              int yPattern)
{
    ThingType* type = frame.type;
    const PhaseFrames* frames = framesOf(type, frame.phase);
    const int index = frames ? frameIndex(*frames, type, frame.xPattern, yPattern, frame.zPattern) : -1;
    if (index < 0) return;
    const Rect& r = frames->frameRects[size_t(index)];
    if (!r.isValid() || r.isEmpty()) return;
    const float s = scaleFactor;
    const Point& offset = frames->offsets[size_t(index)];
    // unscaled the visible box is drawn, scaled the whole cell, as the outfit itself
    const bool unscaled = s == 1.0f;
    const Rect& base = unscaled ? r : frames->originRects[size_t(index)];
    const Point screen = dest + framePoint(type, frame.xPattern, unscaled ? offset : Point()) * s;
    // Moved from the cell's corner to this row's visible box, since the body and each addon have
    // boxes of their own.
    const Point ground = armor.ground - offset;
    // while it rises the volume may reach past the frame, in mode 1 down to the feet
    Point margin;
    // For a box of 30 x 40 and ground at (36, 48) in mode 1, x gets 36 - 30 + 8 = 14 and y gets 48
    // - 39 + 7 = 16; neither goes below 10. Once the reveal is complete the margin is zero.
    if (armor.reveal < 1.0f) {
        margin = Point(10, 10);
        if (armor.mode == 1)
            margin = Point(std::max(10, std::max(-ground.x, ground.x - r.width()) + 8),
                           std::max(10, ground.y - (r.height() - 1) + 7));
    }
    // Source and target grow by the same margin, the target's scaled, so the picture keeps its
    // place and size. The source may then reach beyond the frame into the rest of the sheet;
    // u_ArmorFrame tells the program where the frame itself lies.
    const Rect source(base.left() - margin.x, base.top() - margin.y,
                      Size(base.width() + 2 * margin.x, base.height() + 2 * margin.y));
    const Point scaledMargin = margin * s;
    const Size scaled = base.size() * s;
    const Rect target(screen - scaledMargin,
                      Size(scaled.width() + 2 * scaledMargin.x, scaled.height() + 2 * scaledMargin.y));
    const TexturePtr& texture = type->getTexture(frame.phase);
    const float texW = float(texture->getWidth()), texH = float(texture->getHeight());
    // At least 1, because the reveal uniforms divide by it.
    const float range = float(std::max(1, armor.maxBottom - armor.top));
    const CreatureSpans spans = size_t(index) < frames->spans.size() ? frames->spans[size_t(index)] : CreatureSpans();

    PainterStateScope state;
    // White drops any tint, while the alpha of the painter's colour and the type's own opacity are
    // kept.
    g_painter->setColor(Color(1.0f, 1.0f, 1.0f, g_painter->getColor().aF() * type->getOpacity()));
    const PainterShaderProgramPtr& shader = armor.shader;
    useShader(shader);
    shader->setUniformByName("u_ArmorFrame", float(r.left()) / texW, float(r.top()) / texH, float(r.width()) / texW,
                             float(r.height()) / texH);
    shader->setUniformByName("u_ArmorTexel", 1.0f / texW, 1.0f / texH);
    shader->setUniformByName("u_ArmorReveal", armor.reveal);
    shader->setUniformByName("u_ArmorMetal", armor.mode == 2 ? 1.0f : 0.0f);
    // Where this row starts within the whole figure, and how much one pixel adds. With a top of
    // 10, a lowest bottom of 60 and an offset of 20, that is 0.2 and 0.02, so a row 40 high ends
    // at 1. Body and addons are thereby revealed as one.
    shader->setUniformByName("u_ArmorRevealRange", float(offset.y - armor.top) / range, 1.0f / range);
    // The ground and the five spans are sent in mode 1 alone, the spans in the order the frame
    // stores them.
    if (armor.mode == 1) {
        const auto span = [&spans](int k) { return std::pair(float(spans[k].left), float(spans[k].right)); };
        shader->setUniformByName("u_EarthGround", float(ground.x), float(ground.y));
        shader->setUniformByName("u_ArmorUpper", span(0).first, span(0).second, span(1).first, span(1).second);
        shader->setUniformByName("u_ArmorLower", span(2).first, span(2).second, span(3).first, span(3).second);
        shader->setUniformByName("u_ArmorShins", span(4).first, span(4).second);
    }
    g_painter->drawTexturedRect(target, texture, source);
}

// Redraws a small part of the body's frame through the arrow program, exactly over itself. Without
// the program or the frame nothing is drawn.
void Creature::drawArrowOverlay(const OutfitFrame& frame, const Point& dest, float scaleFactor)
{
    ThingType* type = frame.type;
    if (frame.facing < 0 || frame.facing >= type->getNumPatternX()) return;
    const PainterShaderProgramPtr shader = usableShader("Vorlan Arrow");
    const PhaseFrames* frames = shader ? framesOf(type, frame.phase) : nullptr;
    const int index = frames ? frameIndex(*frames, type, frame.xPattern, 0, frame.zPattern) : -1;
    if (index < 0 || !frames->originRects[size_t(index)].isValid()) return;
    // The cell is used, not the visible box, whose corner moves from frame to frame while the
    // arrow's place in the cell is fixed.
    const Rect& cell = frames->originRects[size_t(index)];
    // the arrow's 16 x 15 pixels at the same place of every frame
    const Point corner(29, 30);
    const Size size(16, 15);
    const TexturePtr& texture = type->getTexture(frame.phase);

    PainterStateScope state;
    g_painter->setColor(Color::white);
    useShader(shader);
    shader->setUniformByName("u_ArrowTexel", 1.0f / float(texture->getWidth()), 1.0f / float(texture->getHeight()));
    // The same corner gives the place on screen and in the texture, so the two stay aligned;
    // changing one means changing both.
    g_painter->drawTexturedRect(Rect(dest + framePoint(type, frame.xPattern, corner) * scaleFactor, size * scaleFactor),
                                texture, Rect(cell.topLeft() + corner, size));
}

// Marks the listed eye pixels of the current frame, for creatures facing east or south. The pixels
// are counted from the cell's corner and depend on the addons worn.
void Creature::drawEyesOverlay(const OutfitFrame& frame, const Point& dest, float scaleFactor)
{
    ThingType* type = frame.type;
    if ((frame.facing != Qrv::East && frame.facing != Qrv::South) || frame.facing >= type->getNumPatternX()) return;
    const std::vector<Point>& eyes =
        type->getFramePixels(frame.phase, frame.xPattern, frame.zPattern, m_outfit.getAddons());
    if (eyes.empty()) return;
    const float s = scaleFactor;
    const Point base = dest + framePoint(type, frame.xPattern, Point()) * s;
    const PainterShaderProgramPtr shader = usableShader("Vorlan Eyes");

    PainterStateScope state;
    g_painter->setColor(Color::white);
    if (!shader) {
        for (const Point& eye : eyes)
            g_painter->drawFilledRect(Rect(base + eye * s, Size(1, 1)));
        return;
    }
    // The side is 2 * k + 1, an odd number, so the quad is centred on the eye: 5 pixels at scale
    // 1, and never less than 3.
    const int k = std::max(1, nearest(2.0f * s));
    // One bind serves the whole loop, as no uniform changes between the eyes.
    useShader(shader);
    for (const Point& eye : eyes) {
        const Point at = base + eye * s;
        g_painter->drawTexturedRect(Rect(at.x - k, at.y - k, Size(2 * k + 1, 2 * k + 1)), blank8());
    }
}
