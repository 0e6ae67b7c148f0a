#pragma once

#include "foundation/Color.h"
#include "foundation/Event.h"
#include "foundation/Rect.h"
#include "foundation/ScheduledEvent.h"
#include "foundation/Timer.h"
#include "game/assets/Outfit.h"
#include "game/world/Thing.h"
#include "graphics/CachedText.h"
#include "graphics/Texture.h"

#include <memory>
#include <string>

// The aura bits of a creature record.
enum CreatureAura : uint8 {
    AuraVocation = 0x01,
    AuraElementFirst = 0x02,
    AuraElementSecond = 0x04,
    // the name tag is drawn from these
    AuraNameTag = 0x30,
    // the bits that show an aura of their own
    AuraShown = 0xCF
};

// Rocks circling a creature, and the one it may throw at a target on its floor.
struct RockOrbit {
    int level = 0;
    bool started = false;
    int64 start = 0;
    int64 end = 0;
    // the throw: from where the creature stood, the rock's place on the orbit then
    bool launched = false;
    int64 launchTime = 0;
    int launchLevel = 0;
    Position origin;
    Position target;
    Point originOffset;
};

// What the effects that few creatures ever show keep between their frames, in a block of its
// own that the first of them makes: the many creatures that show none are made and dropped
// without it.
struct CreatureEffectState {
    RockOrbit rockOrbit;
    int armorMode = 0;
    int64 armorStart = 0;
    int64 armorEnd = 0;
    int petPassiveMode = 0;
    int64 petPassiveStart = 0;
    int64 petPassiveEnd = 0;
    int64 fireDischargeStart = 0;
    int fireDischargeDuration = 0;
    int64 spearHitTime = -1;
    // the fade of the outfit's colour
    ScheduledEventPtr outfitColorEvent;
    Timer outfitColorTimer;
};

// A creature's jump, glide or hold in the air or the water, which few creatures ever make, in a
// block of its own that the first of them makes.
struct CreatureMotion {
    Point glideStartOffset;
    bool gliding = false;
    Timer glideTimer;
    float jumpHeight = 0;
    float jumpDuration = 0;
    PointF jumpOffset;
    Timer jumpTimer;
    ScheduledEventPtr jumpEvent;
    bool suspendedInAir = false;
    bool suspendedInWater = false;
};

// The pictures drawn beside the name and the bars, which the scripts give only some creatures,
// in a block of its own that the first of them makes.
struct CreatureIcons {
    TexturePtr skull;
    TexturePtr shield;
    TexturePtr emblem;
    TexturePtr vocationEmblem;
    TexturePtr icon;
    TexturePtr nameTag;
    // the shield's blinking
    ScheduledEventPtr shieldEvent;
};

// Every living being on the map, and the creatures scripts and widgets make for display: what
// the server tells of it, each change raised as an event on the object ("onOutfitChange",
// "onHealthPercentChange" ...), and the colour its name and health bar are drawn in. Delayed
// work (squares, the shield's blinking, colour fades, disappearing) runs on g_dispatcher and
// keeps the creature alive until it has run.
class Creature : public Thing
{
public:
    static constexpr const char* NameFont = "verdana-11px-rounded";
    enum { MaxForgeOrbit = 40 };

    Creature();
    // out of line: the name's font is known only there
    ~Creature() override;

    static CreaturePtr create();
    // A creature record makes one and often drops the one it replaces: their blocks are kept.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    void setId(uint32 id) override { m_id = id; }
    uint32 getId() override { return m_id; }
    bool isCreature() override { return true; }

    // the look type's appearance; the null one for a look type outside the list
    const ThingTypePtr& getThingType() override;
    ThingType* getThingTypeRaw() override;
    Point getDisplacement() override;
    int getDisplacementX() override;
    int getDisplacementY() override;

    void onPositionChange(const Position& newPos, const Position& oldPos) override;
    // Leaving a tile is final only at the next dispatcher poll: a creature that is back by then
    // appears where it is without having gone.
    void onAppear() override;
    void onDisappear() override;

    // A step on screen from the old tile to the new one, advanced by its own event about 32
    // times a step; the position is already the new tile's.
    virtual void walk(const Position& oldPos, const Position& newPos);
    virtual void stopWalk();
    virtual void onDeath();
    virtual void updateWalkAnimation(int walkedPixels);
    virtual void updateWalkOffset(int walkedPixels);
    virtual void nextWalkUpdate();
    virtual void updateWalk();
    virtual void terminateWalk();

    // Milliseconds of a step towards the direction's neighbour, the last step's destination for
    // none; 0 for a creature that cannot move.
    int getStepDuration(bool ignoreDiagonal = false, Qrv::Direction direction = Qrv::InvalidDirection);
    bool isWalking() const { return m_walking; }
    int64 getWalkTicksElapsed() const { return m_walkTimer.ticksElapsed(); }
    int64 getStepTicksLeft();
    // 0 while the step runs, 1 once it has taken its duration
    int getStepProgress();
    int getWalkedPixels() const { return m_walkedPixels; }
    const Point& getWalkOffset() const { return m_walkOffset; }
    int getWalkAnimationPhase() const { return m_walkAnimationPhase; }
    const TilePtr& getWalkingTile() const { return m_walkingTile; }
    Qrv::Direction getLastStepDirection() const { return m_lastStepDirection; }
    const Position& getLastStepFromPosition() const { return m_lastStepFrom; }
    const Position& getLastStepToPosition() const { return m_lastStepTo; }
    // the drawing saw the current foot phase
    void markFootstepDrawn() { m_footstepDrawn = true; }
    // while walking the direction waits for the step's end
    void turnTo(Qrv::Direction direction);
    void setSpeedFormula(double a, double b, double c);

    // Each starts only when the creature is neither suspended nor mid-jump, and only within its
    // limits of height and duration.
    void jump(float height, float duration);
    void suspendInAir(float height, float duration);
    void suspendInMaelstrom(float height, float duration);
    void suspendInWater(float height, float duration);
    bool isSuspendedInAir() const;
    bool isLeavingWaterSuspension() const;
    const PointF& getJumpOffset() const { return motion().jumpOffset; }
    // the walk offset, or while gliding what is left of the glide
    Point getGlideOffset() const;

    void setName(const std::string& name);
    const std::string& getName() const { return m_name; }
    const CachedText& getNameCache() const { return nameText(); }
    void setDirection(Qrv::Direction direction) { m_direction = direction; }
    Qrv::Direction getDirection() const { return m_direction; }

    // A look that names no appearance of its category is refused without an event.
    void setOutfit(const Outfit& outfit);
    const Outfit& getOutfit() const { return m_outfit; }
    void setLight(const Light& light) { m_light = light; }
    const Light& getLight() const { return m_light; }
    void setSpeed(uint16 speed);
    int getSpeed() const { return m_speed; }

    void setSkull(uint8 skull);
    void setShield(uint8 shield);
    void setEmblem(uint8 emblem);
    // bits 0 to 6 the emblem, bit 7 its flag
    void setVocationEmblem(uint8 value);
    void setIcon(uint8 icon);
    uint8 getSkull() const { return m_skull; }
    uint8 getShield() const { return m_shield; }
    uint8 getEmblem() const { return m_emblem; }
    uint8 getVocationEmblem() const { return m_vocationEmblem; }
    bool getVocationEmblemFlag() const { return m_vocationEmblemFlag; }
    uint8 getIcon() const { return m_icon; }

    // Chooses the information colour, raises "onHealthPercentChange" and, at 0, onDeath.
    void setHealthPercent(uint8 percent);
    uint8 getHealthPercent() const { return m_healthPercent; }
    bool isDead() const { return m_healthPercent == 0; }
    const Color& getInformationColor() const { return m_informationColor; }

    // The marks' images, each through the texture cache.
    void setSkullTexture(const std::string& file);
    // The shield's blinks every 500 ms while blink holds.
    void setShieldTexture(const std::string& file, bool blink);
    void setEmblemTexture(const std::string& file);
    void setVocationEmblemTexture(const std::string& file);
    void setIconTexture(const std::string& file);
    const TexturePtr& getSkullTexture() const { return icons().skull; }
    const TexturePtr& getShieldTexture() const { return icons().shield; }
    const TexturePtr& getEmblemTexture() const { return icons().emblem; }
    const TexturePtr& getVocationEmblemTexture() const { return icons().vocationEmblem; }
    const TexturePtr& getIconTexture() const { return icons().icon; }
    bool isShowingShieldTexture() const { return m_showShieldTexture; }
    bool isShieldBlinking() const { return m_shieldBlink; }

    // A square of the 216-colour palette for 1000 ms; a later one goes with the first's end.
    void addTimedSquare(int colorIndex);
    bool hasTimedSquare() const { return m_showTimedSquare; }
    const Color& getTimedSquareColor() const { return m_timedSquareColor; }
    void showStaticSquare(const Color& color);
    void hideStaticSquare() { m_showStaticSquare = false; }
    bool hasStaticSquare() const { return m_showStaticSquare; }
    const Color& getStaticSquareColor() const { return m_staticSquareColor; }

    // Fades the outfit's tint to the colour over duration ms, at once without one.
    void setOutfitColor(const Color& color, int duration);
    const Color& getOutfitColor() const { return m_outfitColor; }
    void setGhostTransparent(bool ghost) { m_ghostTransparent = ghost; }
    bool isGhostTransparent() const { return m_ghostTransparent; }
    void setForgeOrbit(int count);
    int getForgeOrbit() const { return m_forgeOrbit; }

    // A change of the element bits ends the aura effect; one of the name-tag bits drops the tag.
    void setAuraFlags(uint8 flags);
    uint8 getAuraFlags() const { return m_auraFlags; }
    void setAura(bool on);
    bool hasAura() const { return (m_auraFlags & AuraShown) != 0; }
    // Only the effect of the element bits that are set is taken.
    void setAuraEffect(uint16 id);
    uint16 getAuraEffect() const { return m_auraEffect; }
    const Timer& getAuraTimer() const { return m_auraTimer; }
    void clearAuraEffect() { m_auraEffect = 0; }
    void setNameTagTexture(const TexturePtr& texture) { ownIcons().nameTag = texture; }
    const TexturePtr& getNameTagTexture() const { return icons().nameTag; }

    // Rocks at level for duration ms; a target on the creature's floor gets one thrown at it.
    void startRockOrbit(int level, uint16 duration, bool restart, const Position& target);
    const RockOrbit& getRockOrbit() const { return effectState().rockOrbit; }

    // Mode 1 or 2 for at most 15000 ms; anything else clears it.
    void setArmor(int mode, int duration);
    // 0 once the mode's end has passed
    int getArmorMode();
    int64 getArmorStart() const { return effectState().armorStart; }
    // Mode 2 or 3 for at most 12000 ms; anything else clears it.
    void setPetPassive(int mode, int duration);
    int getPetPassiveMode() const { return effectState().petPassiveMode; }
    int64 getPetPassiveStart() const { return effectState().petPassiveStart; }
    int64 getPetPassiveEnd() const { return effectState().petPassiveEnd; }
    // at most 1000 ms
    void startFireDischarge(int duration);
    int64 getFireDischargeStart() const { return effectState().fireDischargeStart; }
    int getFireDischargeDuration() const { return effectState().fireDischargeDuration; }
    void markSpearHit();
    // within 720 ms of the last
    bool hasRecentSpearHit() const;

    // the next appearance one tile away is a step
    void setAllowAppearWalk(bool allow) { m_allowAppearWalk = allow; }
    bool isAllowAppearWalk() const { return m_allowAppearWalk; }
    // does not block walking
    void setPassable(bool passable) { m_passable = passable; }
    bool isPassable() const { return m_passable; }
    void setGifAuraMode(uint8 mode) { m_gifAuraMode = mode; }
    uint8 getGifAuraMode() const { return m_gifAuraMode; }
    void setFrostSetLevel(uint8 level) { m_frostSetLevel = level; }
    uint8 getFrostSetLevel() const { return m_frostSetLevel; }

    // The creature at its walk, glide and jump offset with its visuals behind and in front of
    // it, its squares and its light; dest is its tile's point (CreatureDraw.cpp).
    void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView = nullptr) override;
    // The outfit alone, tinted by the outfit colour: mount, addons and the four masks.
    void drawOutfitLayers(Point dest, float scaleFactor, bool animateWalk, bool animate, Qrv::Direction direction,
                          LightView* lightView, bool overlays);
    // the pattern x of a direction, the diagonals facing east or west
    static int facingOf(Qrv::Direction direction);
    // the outfit facing south fitted into a widget's rectangle, at its size or at 48 pixels
    void drawOutfit(const Rect& destRect, bool resize);
    // what the map view adds where it places the name, bars and texts
    Point getInfoOffset();
    // the squares of a target marker, which is drawn only so
    void drawTargetMarkerSquares(const Point& dest, float scaleFactor, bool animate);
    // the largest of the layers and the addons shown, facing south; the arguments are not its own
    int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0,
                     int animationPhase = 0) override;
    // Whether the map's pass above everything else of a floor has something of this creature to
    // draw, and that pass at the creature's point (CreatureOverlays.cpp).
    bool hasOverlays();
    void drawOverlays(const Point& dest, float scaleFactor, bool animate);

    // The name, the bars and the marks above the creature at point, inside parentRect; gray
    // for one covered by a floor above (CreatureInformation.cpp).
    void drawInformation(const Point& point, bool useGray, const Rect& parentRect, int drawFlags);

    bool isRemoved() const { return m_removed; }
    // the look of an effect that shows nothing
    bool isInvisible() const;
    // an invisible non-player named "Target", which marks a place
    bool isTargetMarker();
    bool canBeSeen();

protected:
    void updateWalkingTile();
    // the step's pixels from the walk timer, at most 32; 0 for a step too short to divide
    int walkedPixelsOf(int stepDuration) const;

    bool m_walking = false;
    Timer m_walkTimer;
    int m_walkedPixels = 0;
    Point m_walkOffset;
    // the step's duration as the last update found it, which the foot and the next update go by
    int m_updateStepDuration = 0;

private:
    // the drawing's steps (CreatureDraw.cpp)
    void drawSquare(const Point& dest, float scaleFactor, const Point& offset, const Color& color);
    void drawVocationAura(const Point& point, float scaleFactor, bool animate, LightView* lightView);
    void drawAirSuspension(const Point& dest, const Point& walk, float scaleFactor, LightView* lightView);
    void addLight(const Point& dest, const Point& walk, float scaleFactor, LightView* lightView);
    void drawNonCreatureOutfit(const Point& dest, float scaleFactor, bool animate, LightView* lightView);
    int outfitPhase(ThingType* type, bool animateWalk, bool animate);
    void drawMasks(ThingType* type, const Point& dest, float scaleFactor, int xPattern, int yPattern, int zPattern,
                   int phase);
    // the marks of the information (CreatureInformation.cpp)
    void drawNameMarks(const Rect& nameRect, const Rect& barRect, const Rect& parentRect);
    int drawTag(const TexturePtr& tag, const Rect& nameRect, int tagTop, const Rect& parentRect);
    void drawSecondStatusBar(const Rect& nameRect, int tagTop, const Rect& parentRect);
    void drawIcons(const Rect& barRect);
    // The visuals the server switches on, drawn at their steps of draw, each leaving the
    // painter's state as it found it (CreatureEffects.cpp).
    // the aura drawn for the element bits and the aura effect set auraMillis ago
    static int selectAuraVisual(uint8 flags, uint16 auraEffect, int64 auraMillis);
    // The frames of the pass (behind the outfit or in front of it) of the aura visual and of its
    // opening; part -1 both parts of a double aura, 0 or 1 that part alone. A single aura's
    // opening ends its aura effect once it is over.
    void drawAuraVisual(int visual, const Point& point, float scaleFactor, bool animate, bool behind,
                        LightView* lightView, int part);
    // layer 0 the half behind the creature, 1 the half in front
    void drawRockOrbit(const Point& point, float scaleFactor, int layer);
    void drawForgeStars(const Point& point, float scaleFactor, int layer);
    // the sheet of a player's vocation in its gif-aura look; null for none or while it is missing
    TexturePtr getElementalSheet();
    void drawElementalSheet(const TexturePtr& sheet, const Point& point, float scaleFactor, bool animate, int layer);
    // only in front (layer 1)
    void drawFrostSet(const Point& point, float scaleFactor, bool animate, int layer);
    // at 0.8 of the opacity
    void drawWaterSuspension(const Point& dest, const Point& walk, float scaleFactor, LightView* lightView);

    // The visuals drawn through the scripts' shaders and the pet's glow, each with what it draws
    // without its shader (CreatureShaderVisuals.cpp). Every one puts the painter's colour,
    // opacity, composition and program back as it found them.
    // One frame of the outfit as drawOutfitLayers draws it: facing is the direction's pattern
    // before it is fitted to the look's patterns, xPattern the one drawn.
    struct OutfitFrame {
        ThingType* type;
        int facing;
        int xPattern;
        int zPattern;
        int phase;
    };
    // What the armour's layers share, found over the frames drawn; no shader, no armour.
    struct ArmorPass {
        PainterShaderProgramPtr shader;
        int mode = 0;
        float reveal = 0;
        int top = 0;
        int maxBottom = 0;
        Point ground;
    };
    static Point getOutfitSizeOffset(const Size& typeSize, float scaleFactor);
    void drawPetGlow(const Point& dest, float scaleFactor);
    // false when it drew nothing
    bool drawSuspensionShader(const std::string& shaderName, const Point& dest, const Point& walk, float scaleFactor);
    // one y pattern's base layer, through the pet's outfit shader where it has one
    void drawOutfitBase(const OutfitFrame& frame, const Point& dest, float scaleFactor, int yPattern,
                        LightView* lightView);
    ArmorPass beginArmor(const OutfitFrame& frame);
    void drawArmorLayer(const ArmorPass& armor, const OutfitFrame& frame, const Point& dest, float scaleFactor,
                        int yPattern);
    void drawArrowOverlay(const OutfitFrame& frame, const Point& dest, float scaleFactor);
    void drawEyesOverlay(const OutfitFrame& frame, const Point& dest, float scaleFactor);
    // the overlay pass's pieces (CreatureOverlays.cpp), each at its offset moved by shift
    void drawTargetAura(const Point& dest, const Point& shift, float scaleFactor);
    void drawFireDischarge(const Point& dest, const Point& shift, float scaleFactor);
    void drawAuraFlagEffects(const Point& dest, const Point& shift, float scaleFactor, bool animate);
    void drawSpearImpact(const Point& dest, const Point& shift, float scaleFactor, bool animate);

    // the name's text, given the name when it changed since
    CachedText& nameText() const;
    void startVertical(float height, float duration, bool air, bool water);
    void updateJump();
    // the pace factor of the destination's ground, 1 without a tile
    int64 groundFactorAt(const Position& destination);
    const ThingTypePtr& lookType(bool logged) const;
    // an effect's or an item's in the creature's place, else the type's
    Point displacementOf(const ThingType* type) const;
    // the mount's of a mounted creature
    ThingType* getStandingType();
    Color informationColorOf(uint8 percent);
    void scheduleShieldUpdate();
    void updateShield();
    void updateOutfitColor(const Color& from, const Color& target, const Color& step, int duration);
    // the defaults while no effect has started
    const CreatureEffectState& effectState() const;
    // made by the first effect
    CreatureEffectState& startedEffectState();
    // the orbit's offset of a glide over its jump's time
    Point glideOrbitOffset() const;
    // at rest while nothing moved it
    const CreatureMotion& motion() const;
    CreatureMotion& madeMotion();
    // none while no picture was given
    const CreatureIcons& icons() const;
    CreatureIcons& ownIcons();

    // What every walk update reads, together at the front; the outfit's colours come last.
    uint16 m_speed = 200;
    int m_walkAnimationPhase = 0;
    int m_footstepCounter = 0;
    Timer m_footstepTimer;
    bool m_footstepDrawn = false;
    TilePtr m_walkingTile;
    Qrv::Direction m_walkTurnDirection = Qrv::InvalidDirection;
    Qrv::Direction m_lastStepDirection = Qrv::InvalidDirection;
    Position m_lastStepFrom;
    Position m_lastStepTo;
    ScheduledEventPtr m_walkUpdateEvent;
    ScheduledEventPtr m_walkFinishEvent;
    // What the last update read of the map, good while neither the map's nor the thing types'
    // revision moves: the lookups cost most of an update, and grounds seldom change.
    struct GroundLookup {
        Position destination;
        uint64 mapRevision = 0;
        uint64 typesRevision = 0;
        int64 factor = 1;
    } m_groundLookup;
    struct WalkingTileLookup {
        Position position;
        Point cell;
        // 0: the walking tile was not found by a lookup
        uint64 mapRevision = 0;
    } m_walkingTileLookup;
    Outfit m_outfit;

    uint32 m_id = 0;
    std::string m_name;
    // Most creatures' names are never drawn: the text is made in the font found when the
    // creature was, and takes the name, when first asked for.
    BitmapFontPtr m_nameFont;
    mutable std::unique_ptr<CachedText> m_nameCache;
    mutable bool m_nameTextStale = false;
    uint8 m_healthPercent = 100;
    Qrv::Direction m_direction = Qrv::South;
    Light m_light;
    uint8 m_skull = 0;
    uint8 m_shield = 0;
    uint8 m_emblem = 0;
    uint8 m_vocationEmblem = 0;
    bool m_vocationEmblemFlag = false;
    uint8 m_icon = 0;
    // null until a picture is given
    std::unique_ptr<CreatureIcons> m_icons;
    bool m_showShieldTexture = true;
    bool m_shieldBlink = false;
    bool m_showTimedSquare = false;
    Color m_timedSquareColor = Color::white;
    bool m_showStaticSquare = false;
    Color m_staticSquareColor = Color::white;
    bool m_removed = true;
    Position m_oldPosition;
    EventPtr m_disappearEvent;
    Color m_informationColor = Color::white;
    Color m_outfitColor = Color::white;
    bool m_ghostTransparent = false;
    int m_forgeOrbit = 0;
    uint8 m_auraFlags = 0;
    uint16 m_auraEffect = 0;
    Timer m_auraTimer;
    // null until an effect starts
    std::unique_ptr<CreatureEffectState> m_effectState;
    bool m_allowAppearWalk = false;
    bool m_passable = false;
    uint8 m_gifAuraMode = 0;
    uint8 m_frostSetLevel = 0;

    double m_speedA = -1, m_speedB = -1, m_speedC = -1;
    // null until a jump, glide or hold starts
    std::unique_ptr<CreatureMotion> m_motion;
};

// The three kinds of creature the server tells apart.
class Player : public Creature
{
public:
    bool isPlayer() override { return true; }
};

class Npc : public Creature
{
public:
    bool isNpc() override { return true; }
};

class Monster : public Creature
{
public:
    bool isMonster() override { return true; }
};
