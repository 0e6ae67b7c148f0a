#pragma once

#include "foundation/LuaObject.h"
#include "foundation/Position.h"
#include "foundation/stdext/compact_vector.h"
#include "game/assets/ThingType.h"
#include "game/world/Creature.h"

#include <vector>

class LightView;

// An effect that needs the whole floor beneath it: the map view draws it after the floor, with
// what the tile gave it.
struct QueuedEffect {
    EffectPtr effect;
    Point dest;
    // the tile's position less the map's centre
    int offsetX = 0;
    int offsetY = 0;
    LightView* lightView = nullptr;
};
using EffectQueue = std::vector<QueuedEffect>;

// The zone and state bits of a tile.
enum tileflags_t : uint32 {
    TileProtectionZone = 0x1,
    TileNoPvpZone = 0x4,
    TileNoLogoutZone = 0x8,
    TilePvpZone = 0x10,
    TileRefresh = 0x20,
    TileHouse = 0x40,
    // the tile above, on the ground floor, holds a translucent thing
    TileTranslucentLight = 0x800000,
    TileExtraZone = 0x1000000
};

// One square of the map: the stack of things on it from the ground up, never more than ten,
// the creatures drawn on it while they walk past, the effects playing on it, and its zone
// flags. Stacks follow the things' stack priority; the tile answers which thing is on top for
// looking, moving and using, and whether it can be walked on. A map holds many thousands, so
// a tile stays small: its lists are exactly as long as what they hold.
class Tile : public LuaObject
{
public:
    enum { MaxThings = 10 };
    // the stack positions that place a thing by its stack priority
    enum { StackByPriority = 255, StackAfterEquals = -2 };
    // a lava overlay is a cell of the lava wave or an item's look
    enum { FirstLavaCell = 60000, LastLavaCell = 60059, MaxLavaMillis = 3000 };

    explicit Tile(const Position& position);

    // grounds, borders, bottom and top things: all but creatures and common items
    static bool isGroundLike(const ThingPtr& thing);

    // The layers drawFlags (Qrv::DrawFlags) name, from the ground up, each lifted by the
    // elevation of those below; dest is the tile's top left. Effects that must lie over the
    // whole floor go to effectQueue when there is one.
    void draw(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView = nullptr,
              EffectQueue* effectQueue = nullptr);

    // At stackPos, or by priority for 255 and negative ones (-2 after its equals in any
    // version). The eleventh thing of the stack goes. Each added thing takes the tile's
    // position and appears.
    void addThing(const ThingPtr& thing, int stackPos);
    // Whether a thing of the stack priority, added by priority, goes above the things of its
    // priority already there (else below them, newest first).
    static bool stacksAboveEquals(int priority);
    // Whether it was here; the thing disappears either way.
    bool removeThing(const ThingPtr& thing);
    // every thing off the stack and the lava overlay ended
    void clean();

    ThingPtr getThing(int stackPos) const;
    ThingVector getThings() const { return ThingVector(m_things.begin(), m_things.end()); }
    // -1 when it is not in the stack
    int getThingStackPos(const ThingPtr& thing) const { return getThingStackPos(thing.get()); }
    int getThingStackPos(const Thing* thing) const;
    // the stack and the effects
    int getThingCount() const { return m_things.size() + m_effects.size(); }
    bool hasThing(const ThingPtr& thing) const { return getThingStackPos(thing) >= 0; }
    ItemVector getItems() const;
    CreatureVector getCreatures() const;
    ItemPtr getGround() const;
    // 100 without a ground
    int getGroundSpeed() const;
    ThingPtr getEffect(uint16 id) const;

    void addWalkingCreature(const CreaturePtr& creature);
    void removeWalkingCreature(const CreaturePtr& creature);
    const stdext::compact_vector<CreaturePtr>& getWalkingCreatures() const { return m_walkingCreatures; }

    bool isEmpty() const { return m_things.empty(); }
    bool hasCreature() const { return m_creatureCount > 0; }
    bool isDrawable() const { return !m_things.empty() || !m_walkingCreatures.empty() || !m_effects.empty(); }
    // nothing on it and nothing set: the map may drop it
    bool canErase() const;

    // What the player means on the tile for each action; null on an empty tile.
    ThingPtr getTopThing() const;
    ThingPtr getTopLookThing() const;
    ThingPtr getTopMoveThing() const;
    ThingPtr getTopUseThing() const;
    // another creature before the local player, then the walkers passing by
    CreaturePtr getTopCreature() const;
    ThingPtr getTopMultiUseThing() const;

    bool isWalkable(bool ignoreCreatures = false) const;
    bool isPathable() const;
    bool isLookPossible() const;
    bool isClickable() const;
    bool isFullGround() const;
    bool isFullyOpaque() const;
    bool isSingleDimension() const;
    bool hasElevation(int elevation = 1) const;
    // where a hanging item faces
    bool mustHookSouth() const;
    bool mustHookEast() const;
    // hides the floors below it from the view
    bool blocksFloorView(bool freeView) const;
    // 255 without a colour
    uint8 getMinimapColorByte() const;
    // 0 lets the things decide again
    void overwriteMinimapColor(uint8 color) { m_minimapColor = color; }

    const Position& getPosition() const { return m_position; }
    int getDrawElevation() const { return m_drawElevation; }

    void setFlag(uint32 bits) { m_flags |= bits; }
    void remFlag(uint32 bits) { m_flags &= ~bits; }
    void setFlags(uint32 flags) { m_flags = flags; }
    uint32 getFlags() const { return m_flags; }
    // every one of the bits
    bool hasFlag(uint32 bits) const { return (m_flags & bits) == bits; }
    bool isHouseTile() const { return m_houseId != 0 && hasFlag(TileHouse); }
    void setHouseId(uint32 id) { m_houseId = id; }
    uint32 getHouseId() const { return m_houseId; }
    void select() { m_selected = true; }
    void unselect() { m_selected = false; }
    bool isSelected() const { return m_selected; }

    // A lava cell or an item's look over the tile for up to 3000 ms; a later one outlasts the
    // end of the earlier.
    void showLavaVisual(int id, int durationMs);
    uint16 getLavaVisualId() const { return m_lavaVisualId; }
    int64 getLavaVisualEnd() const { return m_lavaVisualEnd; }
    // A ground-floor tile lights the one below it while it holds a translucent thing.
    void checkTranslucentLight();

private:
    void drawGroundLayers(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView);
    void drawLavaVisual(const Point& dest, float scaleFactor, bool animate, LightView* lightView);
    void drawItems(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView, EffectQueue* effectQueue);
    // the tiles a big corpse reaches over, drawn again above it
    void redrawNeighbours(const Point& dest, float scaleFactor, int drawFlags, const Size& corpse,
                          EffectQueue* effectQueue);
    void drawCreatures(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView);
    void drawEffects(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView,
                     EffectQueue* effectQueue);
    // dest lifted by the draw elevation
    Point elevated(const Point& dest, float scaleFactor) const;

    // a creature on a neighbour tile whose step began here not long ago
    CreaturePtr creatureLeavingHere() const;
    int insertionIndex(const ThingPtr& thing, int stackPos) const;
    // some thing of the stack has the attribute
    bool anyThing(bool (ThingType::*attribute)() const) const;
    // pushed back, unless the list cannot count one more: logged with what, once while it stays full
    template <class T> bool append(stdext::compact_vector<T>& list, const T& element, const char* what, uint8 fullBit);

    // the lists whose refusal was logged since they last took one
    enum : uint8 { EffectsFull = 1, WalkersFull = 2 };

    stdext::compact_vector<CreaturePtr> m_walkingCreatures;
    stdext::compact_vector<ThingPtr> m_effects;
    stdext::compact_vector<ThingPtr> m_things;
    Position m_position;
    uint8 m_drawElevation = 0;
    uint8 m_minimapColor = 0;
    uint8 m_creatureCount = 0;
    uint8 m_fullLogged = 0;
    uint16 m_lavaVisualId = 0;
    int64 m_lavaVisualEnd = 0;
    uint32 m_flags = 0;
    uint32 m_houseId = 0;
    bool m_selected = false;
};
