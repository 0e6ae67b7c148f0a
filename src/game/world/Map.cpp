/*
 * Stores and changes what lies on the world's squares. Tiles sit in per-floor hash maps of blocks,
 * while missiles, animated texts and static texts have lists of their own, so adding and removing
 * first sort a thing by its kind. Things bound to a tile pass through one helper that compares the
 * tile before and after the change to decide how much has to be refreshed. Changes to things end
 * in a notification that reaches the registered views first and then, when the drawable set
 * changed, the minimap. Creating or dropping a tile also moves the map's revision on.
 */
#include "game/world/Map.h"

#include "foundation/RenderProfile.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/AnimatedText.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/MapObserver.h"
#include "game/world/Minimap.h"
#include "game/world/Missile.h"
#include "game/world/StaticText.h"
#include "game/world/Tile.h"

#include <algorithm>
#include <cstdlib>

Map g_map;

namespace
{

// Tile lookup returns a reference, so a miss needs a null pointer that outlives the call.
const TilePtr noTile;

// on unless the variable starts with '0'; read once per process
bool switchedOn(const char* variable)
{
    const char* value = std::getenv(variable);
    // An unset variable and an empty one both count as on; "0" and "01" switch it off.
    return !value || value[0] != '0';
}

bool effectCacheOn()
{
    static const bool on = switchedOn("VORLAN_EFFECT_CACHE");
    return on;
}

bool itemCacheOn()
{
    static const bool on = switchedOn("VORLAN_ITEM_CACHE");
    return on;
}

// a small item that neither floors nor walls the tile: its coming or going rarely changes what
// the tile draws
bool isItemCacheEligible(const ThingPtr& thing)
{
    // The kind is tested before the cast, and an invalid item is turned away before its type is
    // read.
    if (!thing->isItem() || !thing->self_static_cast<Item>()->isValid()) return false;
    const ThingType* type = thing->getThingTypeRaw();
    return type->getWidth() == 1 && type->getHeight() == 1 && !type->isGround() && !type->isGroundBorder() &&
           !type->isOnBottom() && !type->isOnTop() && !type->isFullGround() && !type->blockProjectile();
}

// Removes one match at most and keeps the order of the rest; false means the thing was not in the
// list.
template <class List, class Ptr> bool eraseFirst(List& list, const Ptr& thing)
{
    const auto it = std::find(list.begin(), list.end(), thing);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

} // namespace

TilePtr Map::createTile(const Position& pos)
{
    if (!pos.isMapPosition()) return nullptr;
    const TilePtr tile(new Tile(pos));
    // The subscript makes the block, with all its squares null, when this is its first tile. For x
    // 100, y 70 the key is 2 * 2048 + 3 = 4099 and the index within the block is 4 + 6 * 32 = 196.
    m_tileBlocks[pos.z][TileBlock::keyOf(pos)].at(pos) = tile;
    noteTileChange();
    return tile;
}

TilePtr Map::getOrCreateTile(const Position& pos)
{
    if (const TilePtr& tile = getTile(pos)) return tile;
    return createTile(pos);
}

const TilePtr& Map::getTile(const Position& pos) const
{
    if (!pos.isMapPosition()) return noTile;
    const auto& blocks = m_tileBlocks[pos.z];
    // Uses find rather than the subscript, so that asking about an unexplored square does not
    // allocate a whole block.
    const auto block = blocks.find(TileBlock::keyOf(pos));
    return block == blocks.end() ? noTile : block->second.at(pos);
}

std::vector<TilePtr> Map::getTiles(int floor) const
{
    std::vector<TilePtr> tiles;
    if (floor >= FloorCount) return tiles;
    const int first = floor < 0 ? 0 : floor, last = floor < 0 ? FloorCount - 1 : floor;
    for (int z = first; z <= last; ++z)
        for (const auto& [key, block] : m_tileBlocks[z])
            for (const TilePtr& tile : block.getTiles())
                if (tile) tiles.push_back(tile);
    return tiles;
}

void Map::cleanTile(const Position& pos)
{
    // held: what leaves the tile may look back at the map
    if (const TilePtr tile = getTile(pos)) {
        tile->clean();
        // Cleaning may have led to another tile being put here, so the slot is emptied only while
        // it still holds the tile that was cleaned.
        if (tile->canErase() && getTile(pos) == tile) {
            m_tileBlocks[pos.z][TileBlock::keyOf(pos)].at(pos) = nullptr;
            noteTileChange();
        }
        notifyTileUpdate(pos, true);
    }
    // Runs even where there is no tile, since texts are kept apart from tiles; texts with another
    // message mode stay.
    std::erase_if(m_staticTexts,
                  [&](const StaticTextPtr& text) { return text->getPosition() == pos && text->getMessageMode() == 0; });
}

void Map::notifyTileUpdate(const Position& pos, bool drawableSetChanged)
{
    if (!pos.isMapPosition()) return;
    // a copy: a view may come or go while it is told
    const std::vector<MapObserver*> views = m_mapViews;
    for (MapObserver* view : views)
        view->onTileUpdate(pos, drawableSetChanged);
    if (drawableSetChanged)
        updateMinimap(pos, getTile(pos));
    else
        RenderProfile::count(RenderProfile::g_renderProfile.stats.effectCacheSkips);
}

void Map::updateMinimap(const Position& pos, const TilePtr& tile)
{
    // the minimap remembers what was seen; a square without a tile keeps its record
    g_minimap.updateTile(pos, tile ? MinimapTile::seen(tile->getMinimapColorByte(), tile->isWalkable(true),
                                                       tile->isPathable(), tile->getGroundSpeed())
                                   : MinimapTile());
}

template <class Change> void Map::changeTile(const ThingPtr& thing, const TilePtr& tile, Change change)
{
    const bool effectCache = thing->isEffect() && effectCacheOn();
    const bool itemCache = itemCacheOn() && isItemCacheEligible(thing);
    // Has to be read before the change runs. The first effect on a tile that drew nothing turns
    // this from false to true and counts as a full change; a second effect leaves it true, and the
    // views are told of a lesser one.
    const bool before = tile->isDrawable();
    change();
    const bool changed = !(effectCache || itemCache) || before != tile->isDrawable();
    // the views keep their tile lists, but the minimap still sees what lies there now
    if (!changed && itemCache) updateMinimap(tile->getPosition(), tile);
    notifyTileUpdate(tile->getPosition(), changed);
}

void Map::addThing(const ThingPtr& thing, const Position& pos, int stackPos)
{
    if (!thing) return;
    if (thing->isItem()) g_things.queueMapTexture(uint16(thing->getId()));
    if (thing->isItem() || thing->isCreature() || thing->isEffect()) {
        // Null only off the map, in which case the thing is not placed.
        const TilePtr tile = getOrCreateTile(pos);
        if (!tile) {
            notifyTileUpdate(pos, true);
            return;
        }
        changeTile(thing, tile, [&] { tile->addThing(thing, stackPos); });
        return;
    }
    if (thing->isMissile()) {
        // The cast and the modulo keep the index within 0 to 15 whatever z is, so 17 goes to list
        // 1. Removal computes the list from the missile's own position in the same way, so both
        // must stay alike.
        m_floorMissiles[uint16(pos.z) % FloorCount].push_back(thing->self_static_cast<Missile>());
    } else if (thing->isAnimatedText() || thing->isStaticText()) {
        // A text absorbed by an existing one ends here: it gets no position and never appears by
        // itself.
        if (!addTextThing(thing, pos)) return;
    }
    thing->setPosition(pos);
    thing->onAppear();
    notifyTileUpdate(pos, true);
}

bool Map::addTextThing(const ThingPtr& thing, const Position& pos)
{
    if (thing->isStaticText()) {
        const StaticTextPtr text = thing->self_static_cast<StaticText>();
        // Each text on the square is offered the message until one accepts it; if all refuse, the
        // new text gets its own entry.
        for (const StaticTextPtr& other : m_staticTexts)
            if (other->getPosition() == pos &&
                other->addMessage(text->getName(), text->getMessageMode(), text->getFirstMessage()))
                return false;
        m_staticTexts.push_back(text);
        return true;
    }
    const AnimatedTextPtr text = thing->self_static_cast<AnimatedText>();
    AnimatedTextPtr previous;
    for (const AnimatedTextPtr& other : m_animatedTexts) {
        if (other->getPosition() != pos) continue;
        if (other->merge(text)) return false;
        // Later entries overwrite earlier ones, so this ends as the newest text on the square that
        // refused to merge.
        previous = other;
    }
    if (previous) {
        // stacked below the one before while that one is still close to where it started
        int y = previous->getOffset().y;
        const int64 elapsed = previous->getTimer().ticksElapsed();
        // The gap shrinks from 12 to 0 over 250 ms: after 100 ms it is 12 - 4.8, cut to 7. The cap
        // below keeps the offset at 12 or less, so a text following at once on one already at 12
        // gets 12, not 24.
        if (elapsed < 250) y += int(12 - elapsed * 48 / 1000.0);
        text->setOffset(Point(previous->getOffset().x, std::min(y, 12)));
    }
    m_animatedTexts.push_back(text);
    return true;
}

bool Map::removeThing(const ThingPtr& thing)
{
    if (!thing) return false;
    // held: the lists below may hold its last reference
    const ThingPtr held = thing;
    bool removed = false;
    if (held->isMissile()) {
        removed = eraseFirst(m_floorMissiles[uint16(held->getPosition().z) % FloorCount], held);
    } else if (held->isAnimatedText()) {
        removed = eraseFirst(m_animatedTexts, held);
    } else if (held->isStaticText()) {
        removed = eraseFirst(m_staticTexts, held);
    } else if (const TilePtr tile = held->getTile()) {
        // The tile's answer is carried out through the captured flag, because the helper itself
        // returns nothing; the views are notified even when it is false.
        changeTile(held, tile, [&] { removed = tile->removeThing(held); });
        return removed;
    }
    notifyTileUpdate(held->getPosition(), true);
    return removed;
}

bool Map::removeThingByPos(const Position& pos, int stackPos)
{
    const TilePtr& tile = getTile(pos);
    // An empty stack position needs no check here, as removing null returns false.
    return tile && removeThing(tile->getThing(stackPos));
}

ThingPtr Map::getThing(const Position& pos, int stackPos) const
{
    const TilePtr& tile = getTile(pos);
    return tile ? tile->getThing(stackPos) : nullptr;
}

std::map<Position, ItemPtr> Map::findItemsById(uint16 clientId, uint32 max) const
{
    std::map<Position, ItemPtr> found;
    uint32 count = 0;
    for (const auto& blocks : m_tileBlocks)
        for (const auto& [key, block] : blocks)
            for (const TilePtr& tile : block.getTiles()) {
                if (!tile || tile->isEmpty()) continue;
                for (const ItemPtr& item : tile->getItems()) {
                    if (item->getId() != clientId) continue;
                    found.emplace(tile->getPosition(), item);
                    // Counts every match, including further ones on a square whose first item is
                    // already recorded. With max 3, two matches on one tile and one on the next
                    // end the search with two entries.
                    if (++count >= max) return found;
                }
            }
    return found;
}

void Map::colorizeThing(const ThingPtr& thing, const Color& color)
{
    if (!thing) return;
    if (thing->isItem()) {
        thing->self_static_cast<Item>()->setColor(color);
        return;
    }
    if (!thing->isCreature()) return;
    // A creature is not tinted itself, and nothing happens when it has no tile or the top thing
    // there is no item.
    if (const TilePtr tile = thing->getTile())
        if (const ThingPtr top = tile->getTopThing(); top && top->isItem())
            top->self_static_cast<Item>()->setColor(color);
}

void Map::removeThingColor(const ThingPtr& thing)
{
    // For a creature this whitens the item on top at this moment, which need not be the one
    // coloured before.
    colorizeThing(thing, Color::white);
}

void Map::cleanTexts()
{
    m_animatedTexts.clear();
    m_staticTexts.clear();
}

StaticTextPtr Map::getStaticText(const Position& pos) const
{
    // Texts are kept in order of arrival, so the oldest one on the square is returned.
    for (const StaticTextPtr& text : m_staticTexts)
        if (text->getPosition() == pos) return text;
    return nullptr;
}
