/*
 * Builds the texture of each animation phase when it is first asked for and draws from it. draw
 * asks the shared budget whether a missing texture may be built now, getTexture finds or builds
 * the phase's slot in m_phaseTextures, and the frame rectangles stored there by buildTexture tell
 * draw what to copy and where. Because the slots are sized only by getTexture, code that indexes
 * them directly must call it first or check hasTexture. exportImage and getFramePixels compose
 * their pictures from the sprites and need no texture.
 */
#include "foundation/Logger.h"
#include "foundation/RenderProfile.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/EyePoints.h"
#include "game/assets/LightView.h"
#include "game/assets/PhaseImage.h"
#include "game/assets/SpriteManager.h"
#include "game/assets/TextureBudget.h"
#include "game/assets/TextureBuildTimer.h"
#include "game/assets/ThingType.h"
#include "graphics/Painter.h"
#include "graphics/SpriteAtlas.h"
#include "graphics/Texture.h"

namespace
{

// items drawn without smoothing and kept out of the atlas
bool isUnsmoothedItem(const ThingType& type)
{
    // The category is tested as well because each category numbers its ids separately.
    return type.getCategory() == ThingCategoryItem && type.getId() >= 18237 && type.getId() <= 18239;
}

bool isItemOrEffect(const ThingType& type)
{
    return type.getCategory() == ThingCategoryItem || type.getCategory() == ThingCategoryEffect;
}

constexpr int MaxExportSide = 16384;

// clears the flag however the build ends
class BuildingFromDraw
{
public:
    BuildingFromDraw() { g_textureBudget.setBuildingFromDraw(true); }
    ~BuildingFromDraw() { g_textureBudget.setBuildingFromDraw(false); }
    // A copy would clear the flag when it is destroyed, while the original build still runs. The
    // destructor also clears instead of restoring, so these objects must not be nested.
    BuildingFromDraw(const BuildingFromDraw&) = delete;
    BuildingFromDraw& operator=(const BuildingFromDraw&) = delete;
};

} // namespace

const TexturePtr& ThingType::getTexture(int phase)
{
    // Gives the returned reference something lasting to refer to when the phase is out of range.
    static const TexturePtr none;
    if (phase < 0 || phase >= m_animationPhases) return none;
    if (m_phaseTextures.empty()) m_phaseTextures.resize(size_t(m_animationPhases));
    PhaseTexture& slot = m_phaseTextures[size_t(phase)];
    // An unbuildable phase is remembered, so it is not tried and logged again on every draw.
    if (!slot.texture && !slot.unbuildable) buildTexture(phase, slot);
    return slot.texture;
}

void ThingType::buildTexture(int phase, PhaseTexture& slot)
{
    if (!PhaseImage::fits(*this)) {
        slot.unbuildable = true;
        g_logger.error(stdext::format("thing type %d phase %d does not fit the texture grid", int(m_id), phase));
        return;
    }
    TextureBuildTimer timer(*this, phase);
    std::optional<PhaseImage> built = PhaseImage::build(*this, phase);
    timer.setCustomImage(built->customImage);
    timer.noteUpload(built->image->getSize());
    slot.texture = TexturePtr(new Texture(built->image, true, false));
    // Only the frames are moved out; the image is still needed for the atlas below.
    slot.frames = std::move(built->frames);

    const bool unsmoothed = isUnsmoothedItem(*this);
    slot.texture->setSmooth(!unsmoothed);
    RenderProfile::Stats& stats = RenderProfile::g_renderProfile.stats;
    // Items and effects made of plain sprites share the atlas. Creatures, custom images, the
    // unsmoothed items and whatever else remains keep their own texture and are only counted.
    if (isItemOrEffect(*this) && !built->customImage && !unsmoothed)
        SpriteAtlas::instance().addTexture(slot.texture, built->image);
    else
        RenderProfile::count(m_category == ThingCategoryCreature ? stats.skippedCreature : stats.skippedCustom);
}

bool ThingType::hasTexture(int phase) const
{
    // The size test also covers the time before the first getTexture, when the list is still
    // empty.
    return phase >= 0 && size_t(phase) < m_phaseTextures.size() && m_phaseTextures[size_t(phase)].texture;
}

const PhaseTexture* ThingType::getPhaseTexture(int phase) const
{
    // Never builds: the result is null until something else has built the phase.
    return hasTexture(phase) ? &m_phaseTextures[size_t(phase)] : nullptr;
}

bool ThingType::waitsForBudget(int phase) const
{
    // Only a build costs budget, so a phase already built never waits. Ground and ground borders
    // are built at once even when the budget is spent; other items and all effects may be put off.
    if (!isItemOrEffect(*this) || hasTexture(phase)) return false;
    return !(m_category == ThingCategoryItem && (isGround() || isGroundBorder()));
}

void ThingType::suspendTextureBudget(int ms)
{
    // The budget is one global object, so this reaches every thing type and not just the one it is
    // called on.
    g_textureBudget.suspend(ms);
}

void ThingType::draw(const Point& dest, float scaleFactor, int layer, int xPattern, int yPattern, int zPattern,
                     int phase, LightView* lightView)
{
    if (m_null || phase >= m_animationPhases) return;
    // A thing put off is left out of this draw altogether, its light included, and gets another
    // chance at the next call.
    if (waitsForBudget(phase) && g_textureBudget.isSpent()) {
        RenderProfile::count(RenderProfile::g_renderProfile.stats.deferredDraws);
        return;
    }
    // The lambda limits the flag to the getTexture call, so it is cleared again before anything is
    // painted. Its spelled-out return type passes on the reference to the slot instead of copying
    // the pointer.
    const TexturePtr& texture = [&]() -> const TexturePtr& {
        BuildingFromDraw building;
        return getTexture(phase);
    }();
    if (!texture) return;

    // The index is valid because a texture came back: the phase is then in range, negative ones
    // included in the check, and the list has its full size.
    const PhaseFrames& frames = m_phaseTextures[size_t(phase)].frames;
    const int index = getTextureIndex(layer, xPattern, yPattern, zPattern);
    if (index < 0 || size_t(index) >= frames.frameRects.size()) return;
    // unscaled only the visible box is drawn; scaled the whole cell, so filtering at the box's
    // edge blends with the transparent cell around it
    const bool unscaled = scaleFactor == 1.0f;
    const Rect& source = unscaled ? frames.frameRects[size_t(index)] : frames.originRects[size_t(index)];
    // The offset places the trimmed box within its cell. The whole cell used when scaling already
    // contains that margin, so its offset is zero.
    const Point offset = unscaled ? frames.offsets[size_t(index)] : Point();
    const Point& drawOffset = m_drawOffsets[m_category == ThingCategoryCreature ? offsetIndex(xPattern) : 0];
    const Point cells((m_size.width() - 1) * PhaseImage::CellSide, (m_size.height() - 1) * PhaseImage::CellSide);
    // dest is the corner of the bottom right cell, and larger things reach up and left from it:
    // one 2 cells wide and 1 high starts one CellSide to the left. Offsets and displacement are
    // scaled along with the cells.
    const Rect screen(dest + (offset - m_displacement + drawOffset - cells) * scaleFactor, source.size() * scaleFactor);

    if (m_opacity < 1.0f) {
        // The painter's colour outlives this call, so it is put back; otherwise later draws would
        // inherit this opacity.
        const Color previous = g_painter->getColor();
        g_painter->setColor(Color(1.0f, 1.0f, 1.0f, m_opacity));
        g_painter->drawTexturedRect(screen, texture, source);
        g_painter->setColor(previous);
    } else {
        g_painter->drawTexturedRect(screen, texture, source);
    }
    if (lightView && hasLight() && m_light.intensity != 0)
        lightView->addLightSource(screen.center(), scaleFactor, m_light);
}

int ThingType::getExactSize(int layer, int xPattern, int yPattern, int zPattern, int phase)
{
    // This call builds the phase if needed, without asking the budget, and so makes the direct
    // access below valid. Null types and phases without a texture measure 0.
    if (m_null || !getTexture(phase)) return 0;
    return m_phaseTextures[size_t(phase)].frames.exactSize(getTextureIndex(layer, xPattern, yPattern, zPattern));
}

void ThingType::exportImage(const std::string& file) const
{
    if (m_null) throw stdext::exception("cannot export null thingtype");
    if (m_spritesIndex.size() == 0) throw stdext::exception("cannot export thingtype without sprites");
    const int64 side = PhaseImage::CellSide;
    // side is 64 bits wide, which makes both products 64-bit, and the limit is checked before they
    // are narrowed to int.
    const int64 width = side * m_size.width() * m_layers * m_numPatternX;
    const int64 height = side * m_size.height() * m_animationPhases * m_numPatternY * m_numPatternZ;
    if (width > MaxExportSide || height > MaxExportSide)
        throw stdext::exception("cannot export thingtype, image too large");

    ImagePtr image(new Image(Size(int(width), int(height))));
    const int w = m_size.width(), h = m_size.height();
    for (int z = 0; z < m_numPatternZ; ++z)
        for (int y = 0; y < m_numPatternY; ++y)
            for (int x = 0; x < m_numPatternX; ++x)
                for (int l = 0; l < m_layers; ++l)
                    for (int p = 0; p < m_animationPhases; ++p)
                        for (int col = 0; col < w; ++col)
                            for (int row = 0; row < h; ++row) {
                                const uint32 id = m_spritesIndex.data()[getSpriteIndex(col, row, l, x, y, z, p)];
                                // Across, the x patterns repeat for each layer; down, the y
                                // patterns repeat for each phase, and those for each z pattern.
                                // Sprites count from the bottom right: with w = 2, 4 x patterns, l
                                // = 1 and x = 2, column 0 lands at cell 13 and column 1 at cell
                                // 12.
                                const Point at((w * (m_numPatternX * l + x + 1) - col - 1) * int(side),
                                               (h * (y + m_numPatternY * (p + m_animationPhases * z) + 1) - row - 1) *
                                                   int(side));
                                image->blit(at, g_sprites.getSpriteImage(int(id)));
                            }
    image->savePNG(file);
}

const std::vector<Point>& ThingType::getFramePixels(int phase, int direction, int zPattern, int addons)
{
    static const std::vector<Point> none;
    // out of range a key would name another frame
    if (m_null || phase < 0 || phase >= m_animationPhases || direction < 0 || direction >= m_numPatternX ||
        zPattern < 0 || zPattern >= m_numPatternZ || !PhaseImage::fits(*this))
        return none;
    // the y patterns after the first are the addons; other bits change nothing in the picture
    uint32 addonBits = uint32(addons);
    // Three y patterns mean two addons and a mask of 3, so addons 7 and 3 share one entry. The
    // test keeps the shift below 32, beyond which it would be undefined.
    if (m_numPatternY - 1 < 32) addonBits &= (uint32(1) << (m_numPatternY - 1)) - 1;
    // Each part is smaller than the factor it is added under, so no two frames share a key. With 3
    // phases, 2 z patterns and 4 directions, addon bits 1, phase 2, z 1 and direction 3 give
    // ((1*3+2)*2+1)*4+3 = 47.
    const int64 key =
        ((int64(addonBits) * m_animationPhases + phase) * m_numPatternZ + zPattern) * m_numPatternX + direction;
    if (!m_eyePoints) m_eyePoints = std::make_unique<std::unordered_map<int64, std::vector<Point>>>();
    // Looks up and reserves the entry in one step. A frame that yields no pixels keeps its empty
    // list and is not composed again. Map entries do not move when others are added, so references
    // returned earlier stay valid.
    const auto [entry, added] = m_eyePoints->try_emplace(key);
    if (!added) return entry->second;

    const ImagePtr frame(
        new Image(Size(m_size.width() * PhaseImage::CellSide, m_size.height() * PhaseImage::CellSide)));
    // Pattern 0 is always drawn and addon y goes on top when bit y - 1 is set; bits 1 and 2 select
    // patterns 1 and 2. Only layer 0 is used.
    for (int y = 0; y < m_numPatternY; ++y)
        if (y == 0 || (y <= 32 && (addonBits >> (y - 1)) & 1))
            PhaseImage::drawSprites(*this, *frame, Point(), {0, direction, y, zPattern, phase});
    entry->second = EyePoints::find(*frame, direction, m_id);
    return entry->second;
}
