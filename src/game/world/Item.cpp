#include "game/world/Item.h"

#include "foundation/Clock.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/GameLink.h"
#include "game/world/LocalPlayer.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include <algorithm>
#include <array>
#include <optional>

namespace
{

// Stacks of these counts show the pattern of their row.
struct StackPattern {
    int from;
    int x, y;
};

constexpr StackPattern StackPatterns[] = {{50, 3, 1}, {25, 2, 1}, {10, 1, 1}, {5, 0, 1}};

// the fluid colour of the kinds 1 to 17 where the sprites are ordered by colour (feature 47)
constexpr std::array<int, 17> FluidColors = {1, 7, 3, 3, 2, 4, 3, 5, 6, 7, 2, 5, 3, 5, 6, 3, 3};

constexpr int64 PhaseMillis = 500;

// the eclipse spear's energy: a sheet of 4 × 2 frames, each shown 90 ms
constexpr const char* EnergyImage = "/images/eclipse_spear_energy";
constexpr int EnergyFrameSide = 64, EnergyFramesPerRow = 4, EnergyFrames = 8;
constexpr int64 EnergyFrameMillis = 90;
constexpr const char* StarOnImage = "/game_vorlanforge/star-on";
constexpr const char* StarHalfImage = "/game_vorlanforge/star-half";

// An image file as a texture, null when it cannot be loaded; the texture manager keeps it, and
// logs a failure once.
TexturePtr imageTexture(const char* file)
{
    TexturePtr texture = g_textures.getTexture(file);
    return texture && texture->getId() != 0 ? texture : nullptr;
}

// the painter's colour for as long as it lives, the one it found put back after
class PaintingIn
{
public:
    explicit PaintingIn(const Color& color) : m_previous(g_painter->getColor()) { g_painter->setColor(color); }
    ~PaintingIn() { g_painter->setColor(m_previous); }
    PaintingIn(const PaintingIn&) = delete;
    PaintingIn& operator=(const PaintingIn&) = delete;

private:
    Color m_previous;
};

size_t itemThingTypeCount()
{
    return g_things.getThingTypes(ThingCategoryItem).size();
}

// a pattern from a coordinate; negative coordinates of things off the map stay in range too
int patternOf(int coordinate, int count)
{
    const int pattern = coordinate % count;
    return pattern < 0 ? pattern + count : pattern;
}

} // namespace

ItemPtr Item::createQvb(int serverId)
{
    ItemPtr item(new Item);
    item->setQvbId(uint16(serverId));
    return item;
}

ItemPtr Item::clone()
{
    return ItemPtr(new Item(*this));
}

void Item::setId(uint32 clientId)
{
    m_clientId = boundClientId(clientId);
    m_serverId = serverIdOf(m_clientId);
    // the item may be a tile's ground
    g_map.noteTileChange();
}

void Item::setQvbId(uint16 serverId)
{
    if (serverId >= g_things.getItemTypes().size()) serverId = 0;
    m_serverId = serverId;
    const ItemTypePtr& type = g_things.getItemType(serverId);
    const uint16 clientId = type->getClientId();
    m_clientId = type->hasClientId() && clientId < itemThingTypeCount() ? clientId : 0;
    g_map.noteTileChange();
}

bool Item::isValid()
{
    return m_clientId != 0 && m_clientId < itemThingTypeCount();
}

const ThingTypePtr& Item::getThingType()
{
    return g_things.getThingType(m_clientId, ThingCategoryItem);
}

std::string Item::getName()
{
    return g_things.findItemTypeByClientId(m_clientId)->getName();
}

int Item::getCount()
{
    return isStackable() ? m_countOrSubType : 1;
}

int Item::getSubType()
{
    if (isSplash() || isFluidContainer()) return m_countOrSubType;
    return g_versions.getClientVersion() > 862 ? 0 : 1;
}

void Item::setForgeHalfSteps(int halfSteps)
{
    m_forgeHalfSteps = uint8(std::clamp(halfSteps, 0, int(MaxForgeHalfSteps)));
}

ItemPtr* Item::containerItemAt(int index, const char* operation)
{
    if (index >= 0 && index < int(m_containerItems.size())) return &m_containerItems[index];
    g_logger.logWithTraceback(Fw::LogError, stdext::format("container item index %d out of range", index), operation);
    return nullptr;
}

ItemPtr Item::getContainerItem(int index) const
{
    if (index < 0 || index >= int(m_containerItems.size())) return nullptr;
    return m_containerItems[index];
}

void Item::addContainerItemIndexed(const ItemPtr& item, int index)
{
    if (ItemPtr* entry = containerItemAt(index, __PRETTY_FUNCTION__)) *entry = item;
}

void Item::removeContainerItem(int index)
{
    if (ItemPtr* entry = containerItemAt(index, __PRETTY_FUNCTION__)) *entry = nullptr;
}

void Item::calculatePatterns(int& xPattern, int& yPattern, int& zPattern)
{
    if (!isValid()) return;
    const ThingType* type = getThingTypeRaw();
    const int countX = type->getNumPatternX();
    const int countY = type->getNumPatternY();
    const int countZ = type->getNumPatternZ();
    if (countX <= 0 || countY <= 0 || countZ <= 0) {
        xPattern = yPattern = zPattern = 0;
        return;
    }

    const int count = m_countOrSubType;
    if (type->isStackable() && countX == 4 && countY == 2) {
        xPattern = count >= 1 && count <= 4 ? count - 1 : 0;
        yPattern = 0;
        for (const StackPattern& row : StackPatterns) {
            if (count < row.from) continue;
            xPattern = row.x;
            yPattern = row.y;
            break;
        }
        return;
    }
    // a hanging item faces the wall of its tile; without one it keeps what it was given
    if (type->isHangable()) {
        const TilePtr tile = getTile();
        if (!tile) return;
        if (tile->mustHookSouth())
            xPattern = countX != 1 ? 1 : 0;
        else if (tile->mustHookEast())
            xPattern = countX >= 3 ? 2 : 0;
        return;
    }
    if (type->isSplash() || type->isFluidContainer()) {
        int color = count;
        if (g_versions.getFeature(Qrv::GameFluidSprites))
            color = count >= 1 && count <= int(FluidColors.size()) ? FluidColors[count - 1] : 0;
        xPattern = (color % 4) % countX;
        yPattern = (color / 4) % countY;
        return;
    }
    xPattern = patternOf(m_position.x, countX);
    yPattern = patternOf(m_position.y, countY);
    zPattern = patternOf(m_position.z, countZ);
}

int Item::calculateAnimationPhase(bool animate)
{
    const int phases = getThingTypeRaw()->getAnimationPhases();
    if (m_clientId == HumidityPouch) {
        // the pouch shows how full it is
        int water = m_humidityPouchWater;
        // one that was never told of follows the player's own pouch when it is that pouch
        if (water < 0) {
            const CreaturePtr player = GameLink::installed().getLocalPlayer();
            if (player && player->isLocalPlayer()) {
                auto* local = static_cast<LocalPlayer*>(player.get());
                if (local->getInventoryItem(Qrv::InventorySlotPouch).get() == this)
                    water = local->getHumidityPouchWater();
            }
        }
        water = std::clamp(water, 0, 100);
        return water * std::max(phases - 1, 0) / 100;
    }
    if (phases - 1 <= 0) return 0;
    if (!animate) return phases - 1;
    return int((g_clock.millis() % (phases * PhaseMillis)) / PhaseMillis);
}

void Item::draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView)
{
    if (m_clientId == 0) return;
    ThingType* type = getThingTypeRaw();
    const int phase = type->getAnimationPhases() > 1 ? calculateAnimationPhase(animate) : 0;
    int xPattern = 0, yPattern = 0, zPattern = 0;
    if (type->getNumPatternX() != 1 || type->getNumPatternY() != 1 || type->getNumPatternZ() != 1)
        calculatePatterns(xPattern, yPattern, zPattern);

    {
        std::optional<PaintingIn> tint;
        if (m_color != Color::alpha) tint.emplace(m_color);
        if (m_clientId == EclipseSpear && type->getWidth() == 2 && type->getHeight() == 2)
            drawEnergy(dest, scaleFactor, animate);
        type->draw(dest, scaleFactor, 0, xPattern, yPattern, zPattern, phase, lightView);
    }
    // only on the map: container and inventory slots show the item alone
    if (m_forgeHalfSteps != 0 && m_position.isMapPosition()) drawForgeStars(dest, scaleFactor);
}

void Item::drawEnergy(const Point& dest, float scaleFactor, bool animate)
{
    const TexturePtr energy = imageTexture(EnergyImage);
    if (!energy) return;
    const int frame = animate ? int(g_clock.millis() / EnergyFrameMillis % EnergyFrames) : 0;
    const Rect source(frame % EnergyFramesPerRow * EnergyFrameSide, frame / EnergyFramesPerRow * EnergyFrameSide,
                      Size(EnergyFrameSide, EnergyFrameSide));
    // over the frame of the spear's two by two tiles
    const Point topLeft = dest - Point(int(scaleFactor * float(getDisplacementX() + 32)),
                                       int(scaleFactor * float(getDisplacementY() + 32)));
    const int side = int(float(EnergyFrameSide) * scaleFactor);
    PaintingIn white(Color::white);
    g_painter->drawTexturedRect(Rect(topLeft, Size(side, side)), energy, source);
}

void Item::drawForgeStars(const Point& dest, float scaleFactor)
{
    const TexturePtr on = imageTexture(StarOnImage), half = imageTexture(StarHalfImage);
    // one star for two half-steps, the last one half for an odd count, in a row centred at the
    // tile's bottom
    const int stars = (m_forgeHalfSteps + 1) / 2;
    const int left = dest.x + int(scaleFactor * float(16 - 3 * stars));
    const int top = dest.y + int(25.0f * scaleFactor);
    const Size size(int(7.0f * scaleFactor), int(8.0f * scaleFactor));
    PaintingIn white(Color::white);
    for (int i = 1; i <= stars; ++i) {
        const TexturePtr& star = m_forgeHalfSteps < 2 * i ? half : on;
        if (star) g_painter->drawTexturedRect(Rect(left + int(scaleFactor * float(6 * i - 6)), top, size), star);
    }
}

int Item::getExactSize(int layer, int, int, int, int)
{
    int xPattern = 0, yPattern = 0, zPattern = 0;
    calculatePatterns(xPattern, yPattern, zPattern);
    return getThingTypeRaw()->getExactSize(layer, xPattern, yPattern, zPattern, calculateAnimationPhase(true));
}
