#pragma once

#include "foundation/FileStream.h"
#include "foundation/LuaObject.h"
#include "foundation/Point.h"
#include "foundation/Size.h"
#include "foundation/qvml/QVMLNode.h"
#include "game/assets/AssetsDeclarations.h"
#include "game/assets/PhaseTexture.h"
#include "game/assets/SpriteIds.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

enum ThingCategory : uint8 {
    ThingCategoryItem = 0,
    ThingCategoryCreature = 1,
    ThingCategoryEffect = 2,
    ThingCategoryMissile = 3,
    // no category; also the number of categories
    ThingInvalidCategory = 4
};

// The attribute codes of a thing type, after the client version's mapping of the file's codes.
// Codes not read with a payload are flags.
enum ThingAttr : uint8 {
    ThingAttrGround = 0,
    ThingAttrGroundBorder = 1,
    ThingAttrOnBottom = 2,
    ThingAttrOnTop = 3,
    ThingAttrContainer = 4,
    ThingAttrStackable = 5,
    ThingAttrForceUse = 6,
    ThingAttrMultiUse = 7,
    ThingAttrWritable = 8,
    ThingAttrWritableOnce = 9,
    ThingAttrFluidContainer = 10,
    ThingAttrSplash = 11,
    ThingAttrNotWalkable = 12,
    ThingAttrNotMoveable = 13,
    ThingAttrBlockProjectile = 14,
    ThingAttrNotPathable = 15,
    ThingAttrPickupable = 16,
    ThingAttrHangable = 17,
    ThingAttrHookSouth = 18,
    ThingAttrHookEast = 19,
    ThingAttrRotateable = 20,
    ThingAttrLight = 21,
    ThingAttrDontHide = 22,
    ThingAttrTranslucent = 23,
    ThingAttrDisplacement = 24,
    ThingAttrElevation = 25,
    ThingAttrLyingCorpse = 26,
    ThingAttrAnimateAlways = 27,
    ThingAttrMinimapColor = 28,
    ThingAttrLensHelp = 29,
    ThingAttrFullGround = 30,
    ThingAttrLook = 31,
    ThingAttrCloth = 32,
    ThingAttrMarket = 33,
    ThingAttrElevation2 = 34,
    // set by the override file only
    ThingAttrNotPreWalkable = 101,
    ThingAttrFloorChange = 252,
    ThingAttrNoMoveAnimation = 253,
    ThingAttrChargeable = 254,
    // ends a record's attribute list
    ThingLastAttr = 255
};

struct MarketData {
    std::string name;
    int category = 0;
    uint16 requiredLevel = 0;
    uint16 restrictVocation = 0;
    uint16 showAs = 0;
    uint16 tradeAs = 0;

    bool operator==(const MarketData&) const = default;
};

// color: an index of the 216-colour palette
struct Light {
    uint8 intensity = 0;
    uint8 color = 215;

    bool operator==(const Light&) const = default;
};

// The appearance and static properties of one id of one category: an item's client id, an
// outfit's look type, an effect or a missile. Read from and written to one record of the
// thing-type file in the layout of the client version in force.
class ThingType : public LuaObject
{
public:
    enum { MaxSprites = 4096, MaxDrawOffset = 512 };
    // the shortest and longest display time of an animation phase, in milliseconds
    using PhaseDuration = std::pair<uint32, uint32>;

    // Reads one record; id and category are set first. Throws stdext::exception for a record
    // with too many attributes or sprites and passes the stream's errors on; the thing type is
    // then partly filled.
    void unserialize(uint16 clientId, ThingCategory category, const FileStreamPtr& fin);
    // Writes the record as unserialize reads it; attributes the version cannot express are left
    // out.
    void serialize(const FileStreamPtr& fin) const;
    // The override of the markup node's keys; a value that does not convert throws.
    void unserializeQvml(const QVMLNodePtr& node);

    // index into the sprite ids: the column w fastest, then the row, layer, patterns x, y, z and
    // the phase
    int getSpriteIndex(int w, int h, int layer, int xPattern, int yPattern, int zPattern, int phase) const;
    // the frame cell of a phase texture
    int getTextureIndex(int layer, int xPattern, int yPattern, int zPattern) const;

    bool hasAttr(ThingAttr attr) const { return m_present.test(attr); }
    // the stored value, T's default when absent; a flag reads as true
    template <typename T> T getAttr(ThingAttr attr) const
    {
        if (!hasAttr(attr)) return T{};
        if constexpr (std::is_same_v<T, bool>)
            return attr != ThingAttrNotPreWalkable || m_notPreWalkable;
        else if constexpr (std::is_same_v<T, Light>)
            return m_light;
        else if constexpr (std::is_same_v<T, MarketData>)
            return m_market;
        else
            return static_cast<T>(numberOf(attr));
    }
    bool isNull() const { return m_null; }

    // Drawing (ThingTypeTextures.cpp). Each animation phase is drawn from one texture holding
    // all its frames, built from the sprites the first time the phase is needed.

    // The phase's texture, built when missing; null for a phase out of range or one whose
    // frames do not fit a texture.
    const TexturePtr& getTexture(int phase);
    // Whether the phase is in range and its texture is built.
    bool hasTexture(int phase) const;
    // The phase's frames as built, null before.
    const PhaseTexture* getPhaseTexture(int phase) const;
    // One frame with its bottom right cell at dest (less displacement and draw offset), every
    // length times scaleFactor; its light, if any, goes to the light view. An item or effect
    // whose texture is missing waits for a later frame while the frame's texture budget is spent.
    void draw(const Point& dest, float scaleFactor, int layer, int xPattern, int yPattern, int zPattern, int phase,
              LightView* lightView = nullptr);
    // The larger side of the frame's visible part from its cell's top left, 0 when there is none.
    int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0, int phase = 0);
    // Every sprite of the thing as one PNG file; throws what keeps it from being written.
    void exportImage(const std::string& file) const;
    // The budget is held off for ms of the frame clock (the map after a jump).
    static void suspendTextureBudget(int ms);
    // The eyes of a creature frame in its pixels (EyePoints::find): the first file layer of the
    // direction (the x pattern), z pattern and phase, with the y pattern of each addon drawn over
    // the first. Found once per frame and kept; none for a frame out of range.
    const std::vector<Point>& getFramePixels(int phase, int direction, int zPattern, int addons);

    // Creatures of more than one layer are drawn from 5 texture layers: the first file layer and
    // the masks of the four outfit parts made from the second; every other thing from one.
    int getTextureLayers() const { return m_category == ThingCategoryCreature && m_layers > 1 ? 5 : 1; }
    // the frames of a phase: texture layers times the patterns
    int getFrameCount() const { return getTextureLayers() * m_numPatternX * m_numPatternY * m_numPatternZ; }
    const SpriteIds& getSpriteIds() const { return m_spritesIndex; }

    uint16 getId() const { return m_id; }
    ThingCategory getCategory() const { return m_category; }
    Size getSize() const { return m_size; }
    int getWidth() const { return m_size.width(); }
    int getHeight() const { return m_size.height(); }
    int getRealSize() const { return m_realSize; }
    int getLayers() const { return m_layers; }
    int getNumPatternX() const { return m_numPatternX; }
    int getNumPatternY() const { return m_numPatternY; }
    int getNumPatternZ() const { return m_numPatternZ; }
    int getAnimationPhases() const { return m_animationPhases; }
    Point getDisplacement() const { return m_displacement; }
    int getDisplacementX() const { return m_displacement.x; }
    int getDisplacementY() const { return m_displacement.y; }
    // by a creature's direction: the diagonal ones share the last offset
    Point getDrawOffset(int direction) const { return m_drawOffsets[offsetIndex(direction)]; }
    void setDrawOffset(int direction, const Point& offset);
    int getElevation() const { return m_elevation; }
    uint16 getGroundSpeed() const { return getAttr<uint16>(ThingAttrGround); }
    uint16 getMinimapColor() const { return getAttr<uint16>(ThingAttrMinimapColor); }
    uint16 getLensHelp() const { return getAttr<uint16>(ThingAttrLensHelp); }
    uint16 getClothSlot() const { return getAttr<uint16>(ThingAttrCloth); }
    uint16 getMaxTextLength() const;
    Light getLight() const { return m_light; }
    MarketData getMarketData() const { return getAttr<MarketData>(ThingAttrMarket); }
    std::vector<uint32> getSprites() const { return m_spritesIndex.toVector(); }
    bool hasAttribute(ThingAttr attr) const { return hasAttr(attr); }

    // the animation block of the file
    int getStartPhase() const { return m_startPhase; }
    int getLoopCount() const { return m_loopCount; }
    bool isAsynchronous() const { return m_async; }
    const std::vector<PhaseDuration>& getPhaseDurations() const { return m_phaseDurations; }
    // the overrides
    float getOpacity() const { return m_opacity; }
    const std::string& getCustomImage() const { return m_customImage; }

    bool isGround() const { return hasAttr(ThingAttrGround); }
    bool isGroundBorder() const { return hasAttr(ThingAttrGroundBorder); }
    bool isOnBottom() const { return hasAttr(ThingAttrOnBottom); }
    bool isOnTop() const { return hasAttr(ThingAttrOnTop); }
    bool isContainer() const { return hasAttr(ThingAttrContainer); }
    bool isStackable() const { return hasAttr(ThingAttrStackable); }
    bool isForceUse() const { return hasAttr(ThingAttrForceUse); }
    bool isMultiUse() const { return hasAttr(ThingAttrMultiUse); }
    bool isWritable() const { return hasAttr(ThingAttrWritable); }
    bool isChargeable() const { return hasAttr(ThingAttrChargeable); }
    bool isWritableOnce() const { return hasAttr(ThingAttrWritableOnce); }
    bool isFluidContainer() const { return hasAttr(ThingAttrFluidContainer); }
    bool isSplash() const { return hasAttr(ThingAttrSplash); }
    bool isNotWalkable() const { return hasAttr(ThingAttrNotWalkable); }
    bool isNotMoveable() const { return hasAttr(ThingAttrNotMoveable); }
    bool blockProjectile() const { return hasAttr(ThingAttrBlockProjectile); }
    bool isNotPathable() const { return hasAttr(ThingAttrNotPathable); }
    bool isPickupable() const { return hasAttr(ThingAttrPickupable); }
    bool isHangable() const { return hasAttr(ThingAttrHangable); }
    bool isHookSouth() const { return hasAttr(ThingAttrHookSouth); }
    bool isHookEast() const { return hasAttr(ThingAttrHookEast); }
    bool isRotateable() const { return hasAttr(ThingAttrRotateable); }
    bool hasLight() const { return hasAttr(ThingAttrLight); }
    bool isDontHide() const { return hasAttr(ThingAttrDontHide); }
    bool isTranslucent() const { return hasAttr(ThingAttrTranslucent); }
    bool hasDisplacement() const { return hasAttr(ThingAttrDisplacement); }
    bool hasElevation() const { return hasAttr(ThingAttrElevation); }
    bool isLyingCorpse() const { return hasAttr(ThingAttrLyingCorpse); }
    bool isAnimateAlways() const { return hasAttr(ThingAttrAnimateAlways); }
    bool hasMiniMapColor() const { return hasAttr(ThingAttrMinimapColor); }
    bool hasLensHelp() const { return hasAttr(ThingAttrLensHelp); }
    bool isFullGround() const { return hasAttr(ThingAttrFullGround); }
    bool isIgnoreLook() const { return hasAttr(ThingAttrLook); }
    bool isCloth() const { return hasAttr(ThingAttrCloth); }
    bool isMarketable() const { return hasAttr(ThingAttrMarket); }

private:
    static int offsetIndex(int direction) { return std::clamp(direction, 0, 3); }
    // the value of a 16-bit or int attribute, 0 for another
    int numberOf(ThingAttr attr) const;
    // the payload of a mapped code, stored under it
    void readAttribute(ThingAttr attr, const FileStreamPtr& fin, int clientVersion);
    void writeAttribute(ThingAttr attr, const FileStreamPtr& fin, int clientVersion) const;
    void readBody(const FileStreamPtr& fin, int clientVersion);
    void writeBody(const FileStreamPtr& fin, int clientVersion) const;
    void buildTexture(int phase, PhaseTexture& slot);
    // items and effects only, grounds and their borders excepted: those are always built
    bool waitsForBudget(int phase) const;

    SpriteIds m_spritesIndex;
    std::string m_customImage;
    ThingCategory m_category = ThingInvalidCategory;
    Size m_size{-1, -1};
    uint16 m_id = 0;
    bool m_null = true;
    // The attribute table: which attributes the thing has, and the values of those that carry
    // one. Kept in place, as every file holds tens of thousands of thing types.
    std::bitset<ThingLastAttr + 1> m_present;
    // the values of the 16-bit and int attributes, each in the slot its kind names
    std::array<int, 8> m_numbers{};
    Light m_light;
    MarketData m_market;
    bool m_notPreWalkable = false;
    Point m_displacement;
    std::array<Point, 4> m_drawOffsets{};
    int m_startPhase = 0;
    int m_loopCount = 0;
    bool m_async = false;
    std::vector<PhaseDuration> m_phaseDurations;
    int m_animationPhases = 0;
    int m_realSize = 0;
    int m_numPatternX = 0;
    int m_numPatternY = 0;
    int m_numPatternZ = 0;
    int m_layers = 0;
    int m_elevation = 0;
    float m_opacity = 1.0f;
    // one per phase once the first is asked for
    std::vector<PhaseTexture> m_phaseTextures;
    // by frame key, made on the first look: few thing types have eyes
    std::unique_ptr<std::unordered_map<int64, std::vector<Point>>> m_eyePoints;
};
