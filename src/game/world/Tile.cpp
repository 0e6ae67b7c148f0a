/*
 * Holds what stands on one map square and answers questions about it. m_things is the stack,
 * normally sorted by stack priority from the ground on, while effects and walking creatures have
 * bounded lists of their own. addThing() and removeThing() keep the creature count, the map's note
 * of a changed first thing and the light flag of the floor below in step with the stack, so
 * changes should go through them. The getTop methods scan from the ground end and differ in what
 * they skip and what they fall back on.
 */
#include "game/world/Tile.h"

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/Map.h"

#include <algorithm>

namespace
{

// the last client version that puts a new creature below those already there
constexpr int LastCreaturesNewestFirst = 853;

// Compares addresses, so two equal items remain distinct.
template <class List> auto findIn(const List& list, const Thing* thing)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == thing; });
}

std::string positionText(const Position& pos)
{
    return stdext::format("%d %d %d", pos.x, pos.y, int(pos.z));
}

} // namespace

Tile::Tile(const Position& position) : m_position(position) {}

bool Tile::isGroundLike(const ThingPtr& thing)
{
    return thing->isGround() || thing->isGroundBorder() || thing->isOnBottom() || thing->isOnTop();
}

// On a full list nothing is stored and false comes back, which lets addThing() leave out the
// appearance. The bit belongs to one list, so effects and walkers are logged separately.
template <class T> bool Tile::append(stdext::compact_vector<T>& list, const T& element, const char* what, uint8 fullBit)
{
    if (list.size() == list.max_size) {
        // a server may pile hundreds onto one tile at once: one line until the list has room again
        if (!(m_fullLogged & fullBit))
            g_logger.error(stdext::format("too many %s on tile %s", what, positionText(m_position)));
        m_fullLogged |= fullBit;
        return false;
    }
    m_fullLogged &= uint8(~fullBit);
    list.push_back(element);
    return true;
}

bool Tile::stacksAboveEquals(int priority)
{
    // Grounds, borders, bottom and top things go after their equals and common items before them,
    // so the newest item is the first of its kind in the list. Creatures go after their equals
    // from version 854 on.
    return priority <= 3 || (priority == 4 && g_versions.getClientVersion() > LastCreaturesNewestFirst);
}

int Tile::insertionIndex(const ThingPtr& thing, int stackPos) const
{
    const int count = m_things.size();
    // A given place is cut to the end of the stack: 7 on a stack of three becomes 3.
    if (stackPos != StackByPriority && stackPos >= 0) return std::min(stackPos, count);
    const int priority = thing->getStackPriority();
    const bool afterEquals = stackPos == StackAfterEquals || stacksAboveEquals(priority);
    // On priorities 0, 1, 5, 5 a new common item lands at index 2, before its equals; with
    // StackAfterEquals it lands at 4. A new border also gets 2, the first place with a higher
    // priority.
    for (int i = 0; i < count; ++i) {
        const int other = m_things[uint8(i)]->getStackPriority();
        if (afterEquals ? other > priority : other >= priority) return i;
    }
    return count;
}

void Tile::addThing(const ThingPtr& thing, int stackPos)
{
    if (!thing) return;
    if (thing->isEffect()) {
        if (!append(m_effects, thing, "effects", EffectsFull)) return;
    } else {
        const int index = insertionIndex(thing, stackPos);
        // The stack holds one more than MaxThings until the check below, so its capacity must
        // allow for that.
        m_things.insert(m_things.begin() + index, thing);
        if (index == 0) g_map.noteTileChange();
        if (thing->isCreature()) ++m_creatureCount;
        // the eleventh goes, whichever it is; one that never got onto the stack does not appear
        if (m_things.size() > MaxThings) {
            // With ten things already there, one inserted at 4 shifts the last to index 10 and
            // that one goes; one inserted at 10 goes itself.
            const ThingPtr pushedOut = m_things[MaxThings];
            removeThing(pushedOut);
            if (pushedOut == thing) return;
        }
    }
    // The position comes first, so that onAppear() and the light check see the thing where it now
    // stands.
    thing->setPosition(m_position);
    thing->onAppear();
    if (thing->isTranslucent()) checkTranslucentLight();
}

bool Tile::removeThing(const ThingPtr& thing)
{
    // onDisappear() and the light check run even when the thing was not on this tile; only the
    // result tells the two cases apart.
    if (!thing) return false;
    // held here: the entry below may be its last reference
    const ThingPtr held = thing;
    bool found = false;
    if (held->isEffect()) {
        const auto it = findIn(m_effects, held.get());
        found = it != m_effects.end();
        if (found) m_effects.erase(it);
    } else {
        const auto it = findIn(m_things, held.get());
        found = it != m_things.end();
        if (found) {
            if (held->isCreature()) --m_creatureCount;
            // Compared before the erase, which invalidates the iterator.
            if (it == m_things.begin()) g_map.noteTileChange();
            m_things.erase(it);
        }
    }
    held->onDisappear();
    if (held->isTranslucent()) checkTranslucentLight();
    return found;
}

void Tile::clean()
{
    m_lavaVisualId = 0;
    // Each turn removes the first entry, so the loop ends. Effects and walking creatures are left
    // as they are.
    while (!m_things.empty())
        removeThing(m_things[0]);
}

ThingPtr Tile::getThing(int stackPos) const
{
    // The range is checked on the int, before the cast to uint8 could wrap a large or negative
    // index into a valid one.
    if (stackPos < 0 || stackPos >= m_things.size()) return nullptr;
    return m_things[uint8(stackPos)];
}

int Tile::getThingStackPos(const Thing* thing) const
{
    const auto it = findIn(m_things, thing);
    return it == m_things.end() ? -1 : int(it - m_things.begin());
}

ItemVector Tile::getItems() const
{
    ItemVector items;
    for (const ThingPtr& thing : m_things)
        if (thing->isItem()) items.push_back(thing->self_static_cast<Item>());
    return items;
}

CreatureVector Tile::getCreatures() const
{
    CreatureVector creatures;
    for (const ThingPtr& thing : m_things)
        if (thing->isCreature()) creatures.push_back(thing->self_static_cast<Creature>());
    return creatures;
}

ItemPtr Tile::getGround() const
{
    if (m_things.empty()) return nullptr;
    const ThingPtr& first = m_things[0];
    // Only the first entry can be the ground, and it must be an item as well for the cast to hold.
    if (!first->isGround() || !first->isItem()) return nullptr;
    return first->self_static_cast<Item>();
}

int Tile::getGroundSpeed() const
{
    const ItemPtr ground = getGround();
    // Without a ground the speed is 100, the same value the path search gives a missing tile.
    return ground ? ground->getThingTypeRaw()->getGroundSpeed() : 100;
}

ThingPtr Tile::getEffect(uint16 id) const
{
    for (const ThingPtr& effect : m_effects)
        if (effect->getId() == id) return effect;
    return nullptr;
}

void Tile::addWalkingCreature(const CreaturePtr& creature)
{
    if (creature) append(m_walkingCreatures, creature, "walking creatures", WalkersFull);
}

void Tile::removeWalkingCreature(const CreaturePtr& creature)
{
    // A null creature matches no entry, since addWalkingCreature() refuses null.
    const auto it = findIn(m_walkingCreatures, creature.get());
    if (it != m_walkingCreatures.end()) m_walkingCreatures.erase(it);
}

bool Tile::canErase() const
{
    // Flags and a minimap colour count as content: they would be lost with an otherwise empty
    // tile.
    return m_walkingCreatures.empty() && m_effects.empty() && m_things.empty() && m_flags == 0 && m_minimapColor == 0;
}

ThingPtr Tile::getTopThing() const
{
    if (m_things.empty()) return nullptr;
    // Common items are inserted before their equals, so the first match is the newest one. With
    // none, the last entry is taken: for a ground and a creature, the creature.
    for (const ThingPtr& thing : m_things)
        if (!isGroundLike(thing) && !thing->isCreature()) return thing;
    return m_things[uint8(m_things.size() - 1)];
}

ThingPtr Tile::getTopLookThing() const
{
    if (m_things.empty()) return nullptr;
    // Creatures are not skipped, and as they rank before common items, one is looked at ahead of
    // the items on its tile.
    for (const ThingPtr& thing : m_things)
        if (!thing->isIgnoreLook() && !isGroundLike(thing)) return thing;
    return m_things[0];
}

ThingPtr Tile::getTopMoveThing() const
{
    if (m_things.empty()) return nullptr;
    for (int i = 0; i < m_things.size(); ++i) {
        const ThingPtr& thing = m_things[uint8(i)];
        if (isGroundLike(thing) || thing->isCreature()) continue;
        // what cannot be moved holds down what lies below it
        if (i > 0 && thing->isNotMoveable()) return m_things[uint8(i - 1)];
        return thing;
    }
    // Reached only when no common item was found, so items are moved in preference to creatures.
    for (const ThingPtr& thing : m_things)
        if (thing->isCreature()) return thing;
    return m_things[0];
}

ThingPtr Tile::getTopUseThing() const
{
    if (m_things.empty()) return nullptr;
    for (const ThingPtr& thing : m_things) {
        // Tested before the skips, so even a ground or a creature with this flag is used, provided
        // no ordinary item came earlier in the stack.
        if (thing->isForceUse()) return thing;
        if (isGroundLike(thing) || thing->isCreature() || thing->isSplash()) continue;
        return thing;
    }
    // The second round also accepts the bottom and top things that the first one skipped.
    for (const ThingPtr& thing : m_things)
        if (!thing->isGround() && !thing->isGroundBorder() && !thing->isCreature() && !thing->isSplash()) return thing;
    return m_things[0];
}

CreaturePtr Tile::getTopCreature() const
{
    CreaturePtr localPlayer;
    for (const ThingPtr& thing : m_things) {
        if (!thing->isCreature()) continue;
        // Any other creature wins over the local player, who is kept only as the answer when
        // nobody else stands here.
        if (!thing->isLocalPlayer()) return thing->self_static_cast<Creature>();
        localPlayer = thing->self_static_cast<Creature>();
    }
    if (localPlayer) return localPlayer;
    // Creatures walking across the tile come next, the latest added first, and then those that
    // have just left it.
    if (!m_walkingCreatures.empty()) return m_walkingCreatures[uint8(m_walkingCreatures.size() - 1)];
    return creatureLeavingHere();
}

CreaturePtr Tile::creatureLeavingHere() const
{
    // one that has just stepped off still stands here for three quarters of its step
    CreaturePtr leaving;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            // A creature stepping off is already in the stack of its new tile, so the eight
            // neighbours are searched for one whose last step began here.
            const TilePtr& tile = g_map.getTile(m_position.translated(dx, dy));
            if (!tile) continue;
            for (const ThingPtr& thing : tile->m_things) {
                if (!thing->isCreature()) continue;
                Creature* creature = static_cast<Creature*>(thing.get());
                if (!creature->isWalking() || creature->getLastStepFromPosition() != m_position) continue;
                const int duration = creature->getStepDuration(false, Qrv::InvalidDirection);
                // Also keeps the division below from a zero duration.
                if (duration <= 0) continue;
                // In a step of 400 ms the creature counts up to 299 ms and no longer at 300. When
                // several qualify, the last one scanned is returned.
                if (double(creature->getWalkTicksElapsed()) / double(duration) < 0.75)
                    leaving = thing->self_static_cast<Creature>();
            }
        }
    }
    return leaving;
}

ThingPtr Tile::getTopMultiUseThing() const
{
    if (m_things.empty()) return nullptr;
    // A creature comes before everything else, including one that is only walking across or
    // leaving.
    if (const CreaturePtr creature = getTopCreature()) return creature;
    for (const ThingPtr& thing : m_things)
        if (thing->isForceUse()) return thing;
    for (int i = 0; i < m_things.size(); ++i) {
        const ThingPtr& thing = m_things[uint8(i)];
        if (isGroundLike(thing)) continue;
        // a splash is used through what it lies on
        if (i > 0 && thing->isSplash()) return m_things[uint8(i - 1)];
        return thing;
    }
    // Only ground-like things can be left at this point, so this finds the first bottom thing.
    for (const ThingPtr& thing : m_things)
        if (!thing->isGround() && !thing->isGroundBorder() && !thing->isOnTop()) return thing;
    return m_things[0];
}

bool Tile::isWalkable(bool ignoreCreatures) const
{
    if (!getGround()) return false;
    for (const ThingPtr& thing : m_things) {
        // Asked of creatures too, so ignoreCreatures lifts only the creature test below and not a
        // type that is itself not walkable.
        if (thing->getThingTypeRaw()->isNotWalkable()) return false;
        if (ignoreCreatures || !thing->isCreature()) continue;
        Creature* creature = static_cast<Creature*>(thing.get());
        // an invisible creature lets one pass unless it is a player or marks a target
        const bool seeThrough = creature->isInvisible() && !creature->isPlayer() && !creature->isTargetMarker();
        if (!creature->isPassable() && !seeThrough) return false;
    }
    return true;
}

// Reads a flag of the raw type through a member pointer. An empty stack gives false, so an empty
// tile is pathable and can be looked through.
bool Tile::anyThing(bool (ThingType::*attribute)() const) const
{
    return std::any_of(m_things.begin(), m_things.end(),
                       [&](const ThingPtr& thing) { return (thing->getThingTypeRaw()->*attribute)(); });
}

bool Tile::isPathable() const
{
    return !anyThing(&ThingType::isNotPathable);
}

bool Tile::isLookPossible() const
{
    return !anyThing(&ThingType::blockProjectile);
}

bool Tile::isClickable() const
{
    return std::any_of(m_things.begin(), m_things.end(),
                       [](const ThingPtr& thing) { return thing->isGround() || thing->isOnBottom(); });
}

bool Tile::isFullGround() const
{
    const ItemPtr ground = getGround();
    return ground && ground->isFullGround();
}

bool Tile::isFullyOpaque() const
{
    return !m_things.empty() && m_things[0]->isFullGround();
}

bool Tile::isSingleDimension() const
{
    // A walking creature rules this out at once, whatever its size; an empty stack without walkers
    // passes.
    if (!m_walkingCreatures.empty()) return false;
    return std::all_of(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        const ThingType* type = thing->getThingTypeRaw();
        return type->getWidth() == 1 && type->getHeight() == 1;
    });
}

bool Tile::hasElevation(int elevation) const
{
    // Counts raised things and not their heights: three of them satisfy 3 but not 4, however high
    // they are.
    const auto raised = std::count_if(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        return thing->getThingTypeRaw()->getElevation() > 0;
    });
    return raised >= elevation;
}

bool Tile::mustHookSouth() const
{
    return anyThing(&ThingType::isHookSouth);
}

bool Tile::mustHookEast() const
{
    return anyThing(&ThingType::isHookEast);
}

bool Tile::blocksFloorView(bool freeView) const
{
    if (m_things.empty()) return false;
    const ThingPtr& first = m_things[0];
    // Comes before the ground test, so a first thing marked this way leaves the view open even
    // when it is a ground.
    if (first->isDontHide()) return false;
    if (first->isGround()) return true;
    // With a free view a bottom thing blocks in any case; otherwise only when it stops
    // projectiles, so one looks past a window.
    return first->isOnBottom() && (freeView || first->blockProjectile());
}

uint8 Tile::getMinimapColorByte() const
{
    // A colour set on the tile itself overrides whatever the things would give.
    if (m_minimapColor != 0) return m_minimapColor;
    uint8 color = 255;
    for (const ThingPtr& thing : m_things) {
        // The stack order makes this enough: ground-like things come first. The last nonzero
        // colour wins, so 24, 0, 86 gives 86, and 255 remains when none has a colour.
        if (!isGroundLike(thing)) break;
        const uint8 own = uint8(thing->getThingTypeRaw()->getMinimapColor());
        if (own != 0) color = own;
    }
    return color;
}

void Tile::showLavaVisual(int id, int durationMs)
{
    if (id < 1 || id > 0xFFFF || durationMs < 1 || durationMs > MaxLavaMillis) return;
    const bool lavaCell = id >= FirstLavaCell && id <= LastLavaCell;
    // Lava cells are exempt from the item table's bound. An id or duration out of range is ignored
    // without a message.
    if (!lavaCell && id >= int(g_things.getThingTypes(ThingCategoryItem).size())) return;
    m_lavaVisualId = uint16(id);
    // The end time also serves as the overlay's mark: a later call replaces it, and the earlier
    // event then finds a different end and leaves the new overlay alone.
    m_lavaVisualEnd = g_clock.millis() + durationMs;
    g_map.notifyTileUpdate(m_position, false);
    g_dispatcher.scheduleEvent(
        [self = self_static_cast<Tile>(), end = m_lavaVisualEnd] {
            // a later overlay, or a tile the map has let go, keeps what it has
            if (self->m_lavaVisualEnd != end || g_map.getTile(self->m_position) != self) return;
            self->m_lavaVisualId = 0;
            g_map.notifyTileUpdate(self->m_position, false);
        },
        durationMs);
}

void Tile::checkTranslucentLight()
{
    // Only floor 7 has this effect, and only on the square directly below it on floor 8.
    if (m_position.z != 7) return;
    const TilePtr below = g_map.getOrCreateTile(Position(m_position.x, m_position.y, 8));
    if (!below) return;
    // Worked out from the whole stack instead of the thing that changed, so removing one
    // translucent thing leaves the flag set while another remains.
    const bool lit = std::any_of(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        return thing->isTranslucent() || thing->getThingTypeRaw()->hasLensHelp();
    });
    if (lit)
        below->setFlag(TileTranslucentLight);
    else
        below->remFlag(TileTranslucentLight);
}
