#pragma once

#include "foundation/LuaObject.h"
#include "foundation/Point.h"
#include "foundation/Position.h"
#include "game/assets/ThingType.h"
#include "game/world/WorldDeclarations.h"

// The base of everything that stands on a tile or lies in a container slot: its position, what
// kind of thing it is, and its appearance with the flags the game asks about. A thing in slot s
// of open container c has the position (65535, c | 0x40, s).
class Thing : public LuaObject
{
public:
    // The thing with its bottom right tile at dest, every length times scaleFactor; its light
    // goes to the light view. Not animating shows a still picture. A plain thing draws nothing.
    virtual void draw(const Point& /*dest*/, float /*scaleFactor*/, bool /*animate*/,
                      LightView* /*lightView*/ = nullptr)
    {
    }
    virtual void setId(uint32) {}
    virtual uint32 getId() { return 0; }

    virtual bool isItem() { return false; }
    virtual bool isEffect() { return false; }
    virtual bool isMissile() { return false; }
    virtual bool isCreature() { return false; }
    virtual bool isNpc() { return false; }
    virtual bool isMonster() { return false; }
    virtual bool isPlayer() { return false; }
    virtual bool isLocalPlayer() { return false; }
    virtual bool isAnimatedText() { return false; }
    virtual bool isStaticText() { return false; }

    // A kind decides its appearance once, by both: every flag below reads the raw one.
    virtual const ThingTypePtr& getThingType();
    virtual ThingType* getThingTypeRaw();
    virtual Point getDisplacement() { return getThingTypeRaw()->getDisplacement(); }
    virtual int getDisplacementX() { return getThingTypeRaw()->getDisplacementX(); }
    virtual int getDisplacementY() { return getThingTypeRaw()->getDisplacementY(); }
    // the larger side of the frame's visible part from its cell's top left (builds its texture)
    virtual int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0,
                             int animationPhase = 0)
    {
        return getThingTypeRaw()->getExactSize(layer, xPattern, yPattern, zPattern, animationPhase);
    }

    virtual void onPositionChange(const Position&, const Position&) {}
    virtual void onAppear() {}
    virtual void onDisappear() {}

    Position getPosition() const { return m_position; }
    // onPositionChange(new, old) when the position changes
    void setPosition(const Position& position);
    // the map's tile at the position, null off the map
    TilePtr getTile();
    // the open container whose slot holds the thing, null when there is none
    ContainerPtr getParentContainer();
    // the order inside a tile: grounds 0 first, other things 5 last
    int getStackPriority();
    // the container slot, else the place on the tile; -1, logged, when neither exists
    int getStackPos();

    bool isGround() { return getThingTypeRaw()->isGround(); }
    bool isGroundBorder() { return getThingTypeRaw()->isGroundBorder(); }
    bool isOnBottom() { return getThingTypeRaw()->isOnBottom(); }
    bool isOnTop() { return getThingTypeRaw()->isOnTop(); }
    bool isContainer() { return getThingTypeRaw()->isContainer(); }
    bool isStackable() { return getThingTypeRaw()->isStackable(); }
    bool isForceUse() { return getThingTypeRaw()->isForceUse(); }
    bool isMultiUse() { return getThingTypeRaw()->isMultiUse(); }
    bool isFluidContainer() { return getThingTypeRaw()->isFluidContainer(); }
    bool isSplash() { return getThingTypeRaw()->isSplash(); }
    bool isNotMoveable() { return getThingTypeRaw()->isNotMoveable(); }
    bool blockProjectile() { return getThingTypeRaw()->blockProjectile(); }
    bool isPickupable() { return getThingTypeRaw()->isPickupable(); }
    bool isHookSouth() { return getThingTypeRaw()->isHookSouth(); }
    bool isRotateable() { return getThingTypeRaw()->isRotateable(); }
    bool isDontHide() { return getThingTypeRaw()->isDontHide(); }
    bool isTranslucent() { return getThingTypeRaw()->isTranslucent(); }
    bool isLyingCorpse() { return getThingTypeRaw()->isLyingCorpse(); }
    bool isFullGround() { return getThingTypeRaw()->isFullGround(); }
    bool isIgnoreLook() { return getThingTypeRaw()->isIgnoreLook(); }
    bool isMarketable() { return getThingTypeRaw()->isMarketable(); }
    MarketData getMarketData() { return getThingTypeRaw()->getMarketData(); }
    int getClothSlot() { return getThingTypeRaw()->getClothSlot(); }
    int getNumPatternX() { return getThingTypeRaw()->getNumPatternX(); }
    int getNumPatternY() { return getThingTypeRaw()->getNumPatternY(); }
    int getLayers() { return getThingTypeRaw()->getLayers(); }
    int getAnimationPhases() { return getThingTypeRaw()->getAnimationPhases(); }

protected:
    Position m_position;
};
