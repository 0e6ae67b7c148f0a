/*
 * Keeps what the map knows around a central position in step with that position, and answers
 * questions about the area: who stands in a range, whether a position lies in the aware range,
 * whether something above hides a tile. The centre and the aware range are the shared state behind
 * most of it. Changing either one drops the creatures that fall outside, and a new centre also
 * queues the placing of the local player and then tells the observers. Clearing the map leaves the
 * centre as it is but marks the map, so that the next centre given counts as a jump.
 */
#include "game/world/Map.h"

#include "foundation/EventDispatcher.h"
#include "foundation/stdext/string.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Creature.h"
#include "game/world/CreatureManager.h"
#include "game/world/GameLink.h"
#include "game/world/HouseManager.h"
#include "game/world/IlvraTargetAura.h"
#include "game/world/MapObserver.h"
#include "game/world/Missile.h"
#include "game/world/StaticText.h"
#include "game/world/Tile.h"
#include "game/world/TownManager.h"
#include "graphics/Painter.h"

#include <algorithm>
#include <cstdlib>

void Map::init()
{
    resetAwareRange();
    m_showAnimations = true;
}

void Map::terminate()
{
    clean();
    g_targetAura.terminate();
}

// The creatures go before the tile blocks, so that removeThing still finds the tiles they stand
// on.
void Map::clean()
{
    m_cleaned = true;
    g_things.resetTexturePreload();
    clearCreaturesAndMissiles();
    for (auto& blocks : m_tileBlocks)
        blocks.clear();
    noteTileChange();
    m_waypoints.clear();
    g_towns.clear();
    g_houses.clear();
    g_creatures.clearSpawns();
}

void Map::clearCreaturesAndMissiles()
{
    g_things.resetTexturePreload();
    // a copy: leaving a tile may reach back into the map
    const CreatureVector known = m_knownCreatures.getCreatures();
    for (const CreaturePtr& creature : known)
        removeThing(creature);
    // Drops whatever entries the removals above leave in the list.
    m_knownCreatures.clear();
    for (auto& missiles : m_floorMissiles)
        missiles.clear();
    cleanTexts();
}

void Map::addCreature(const CreaturePtr& creature)
{
    m_knownCreatures.insert(creature->getId(), creature);
}

CreaturePtr Map::getCreatureById(uint32 id) const
{
    return m_knownCreatures.find(id);
}

void Map::removeCreatureById(uint32 id)
{
    if (id == 0) return;
    m_knownCreatures.erase(id);
}

// Both ends of each range count: minXRange 1 and maxXRange 2 visit dx -1 to 2, four columns. With
// multiFloor the scan runs from the centre's floor towards higher z and stops at the last floor;
// floors with a smaller z are not visited. The result is ordered by floor, then y, then x.
CreatureVector Map::getSpectatorsInRangeEx(const Position& center, bool multiFloor, int minXRange, int maxXRange,
                                           int minYRange, int maxYRange) const
{
    CreatureVector creatures;
    const int floors = multiFloor ? FloorCount - 1 : 0;
    for (int dz = 0; dz <= floors && center.z + dz < FloorCount; ++dz)
        for (int dy = -minYRange; dy <= maxYRange; ++dy)
            for (int dx = -minXRange; dx <= maxXRange; ++dx) {
                const TilePtr& tile = getTile(center.translated(dx, dy, int16(dz)));
                if (!tile) continue;
                const CreatureVector here = tile->getCreatures();
                // Within a tile the creatures are appended in the reverse of the tile's own order.
                creatures.insert(creatures.end(), here.rbegin(), here.rend());
            }
    return creatures;
}

CreatureVector Map::getSpectators(const Position& center, bool multiFloor) const
{
    const AwareRange& r = m_awareRange;
    return getSpectatorsInRangeEx(center, multiFloor, r.left, r.right, r.top, r.bottom);
}

CreatureVector Map::getSpectatorsInRange(const Position& center, bool multiFloor, int xRange, int yRange) const
{
    return getSpectatorsInRangeEx(center, multiFloor, xRange, xRange, yRange, yRange);
}

// Takes one tile off the left and top and two off the right and bottom of the aware range. With
// left 8 and right 9, dx runs from -7 to 7, so 15 columns remain with the centre in the middle.
CreatureVector Map::getSightSpectators(const Position& center, bool multiFloor) const
{
    const AwareRange& r = m_awareRange;
    return getSpectatorsInRangeEx(center, multiFloor, r.left - 1, r.right - 2, r.top - 1, r.bottom - 2);
}

void Map::addMapView(MapObserver* view)
{
    m_mapViews.push_back(view);
}

void Map::removeMapView(MapObserver* view)
{
    const auto it = std::find(m_mapViews.begin(), m_mapViews.end(), view);
    if (it != m_mapViews.end()) m_mapViews.erase(it);
}

void Map::setCentralPosition(const Position& pos)
{
    // A step of one tile on the same floor, diagonal included, is no jump: (100,100,7) to
    // (101,101,7) is a walk, to (102,100,7) a jump. The subtraction is done in 64 bits so that it
    // cannot wrap.
    const bool jump = m_cleaned || !m_centralPosition.isValid() || pos.z != m_centralPosition.z ||
                      std::abs(int64(pos.x) - m_centralPosition.x) > 1 ||
                      std::abs(int64(pos.y) - m_centralPosition.y) > 1;
    if (jump) {
        m_cleaned = false;
        ThingType::suspendTextureBudget(JumpBudgetPauseMs);
    }
    // Tested after the jump, so the first call after clean() suspends the texture budget even when
    // the centre stays the same.
    if (pos == m_centralPosition) return;
    m_centralPosition = pos;
    // Needs the new centre already stored, because isAwareOfPosition measures from it.
    removeUnawareThings();
    g_dispatcher.addEvent(&Map::placeLocalPlayer);
    // A copy, so that an observer may add or remove views from its callback without upsetting the
    // loop.
    const std::vector<MapObserver*> views = m_mapViews;
    for (MapObserver* view : views)
        view->onMapCenterChange(pos);
}

// Moves the local player to the centre only when it is neither there already nor held by the tile
// at its own position.
void Map::placeLocalPlayer()
{
    // looked up again: the player may have moved or gone since the centre changed
    const CreaturePtr player = GameLink::installed().getLocalPlayer();
    if (!player) return;
    const Position& center = g_map.getCentralPosition();
    if (player->getPosition() == center) return;
    const TilePtr& tile = g_map.getTile(player->getPosition());
    if (tile && tile->hasThing(player)) return;
    // The player disappears while it still has the old position and appears once it has the new
    // one, so the order of these three steps matters.
    if (!player->isRemoved()) player->onDisappear();
    player->setPosition(center);
    player->onAppear();
}

void Map::setAwareRange(const AwareRange& range)
{
    m_awareRange = range;
    removeUnawareThings();
}

// For a centre at z 7 or less the aware floors are 0 to 7, whichever floor it is. For a greater z
// they reach two floors either way: z 10 gives 8 to 12, and z 8 gives 6 to 10, the far end being
// capped at the last floor.
int Map::getFirstAwareFloor() const
{
    return m_centralPosition.z <= 7 ? 0 : m_centralPosition.z - 2;
}

int Map::getLastAwareFloor() const
{
    return m_centralPosition.z <= 7 ? 7 : std::min(m_centralPosition.z + 2, FloorCount - 1);
}

// Steps the position floor by floor to the centre's floor and compares where it ends up, not where
// it began. A step that fails means not aware. Both edges belong to the range: with centre x 100
// and left 8, x 92 is still inside. In 64 bits a centre x of 5 gives a left edge of -3 instead of
// wrapping.
bool Map::isAwareOfPosition(const Position& pos) const
{
    if (pos.z < getFirstAwareFloor() || pos.z > getLastAwareFloor()) return false;
    Position p = pos;
    while (p.z != m_centralPosition.z) {
        const bool stepped = p.z > m_centralPosition.z ? p.stepUpCovering(1) : p.stepDownCovering(1);
        if (!stepped) return false;
    }
    const Position& c = m_centralPosition;
    return int64(c.x) - m_awareRange.left <= p.x && p.x <= int64(c.x) + m_awareRange.right &&
           int64(c.y) - m_awareRange.top <= p.y && p.y <= int64(c.y) + m_awareRange.bottom;
}

void Map::removeUnawareThings()
{
    const CreatureVector known = m_knownCreatures.getCreatures();
    for (const CreaturePtr& creature : known)
        if (!isAwareOfPosition(creature->getPosition())) removeThing(creature);
    // Only texts with message mode 0 are dropped for being out of range; the others stay wherever
    // they are.
    std::erase_if(m_staticTexts, [&](const StaticTextPtr& text) {
        return text->getMessageMode() == 0 && !isAwareOfPosition(text->getPosition());
    });
}

bool Map::isLookPossible(const Position& pos) const
{
    const TilePtr& tile = getTile(pos);
    return tile && tile->isLookPossible();
}

// The position is stepped before the first test, so its own tile never counts. A single full
// ground on the way up to firstFloor, that floor included, is enough.
bool Map::isCovered(Position pos, int firstFloor) const
{
    while (pos.stepUpCovering(1) && pos.z >= firstFloor)
        if (const TilePtr& tile = getTile(pos); tile && tile->isFullGround()) return true;
    return false;
}

bool Map::isCompletelyCovered(Position pos, int firstFloor) const
{
    // Fetched before the loop, which changes pos.
    const TilePtr own = getTile(pos);
    while (pos.stepUpCovering(1) && pos.z >= firstFloor) {
        bool covered = true;
        // One floor covers the position when four tiles are fully opaque. For a stepped position
        // of (100,100) these are (100,100), (100,99), (99,100) and (99,99); the first that is
        // absent or not opaque rules the floor out and the search goes one floor up.
        for (int x = 0; x < 2 && covered; ++x)
            for (int y = 0; y < 2 && covered; ++y) {
                const TilePtr& tile = getTile(pos.translated(-x, -y));
                if (!tile || !tile->isFullyOpaque())
                    covered = false;
                else if (x == 0 && y == 0 && (!own || own->isSingleDimension()))
                    return true;
            }
        if (covered) return true;
    }
    return false;
}

void Map::setShowZone(uint32 zone, bool show)
{
    if (show)
        m_zoneFlags |= zone;
    else
        m_zoneFlags &= ~zone;
}

// Switching on keeps a selection already made and falls back to the defaults only when no zone is
// set. Switching off forgets the selection, so switching on again gives the defaults.
void Map::setShowZones(bool show)
{
    if (!show)
        m_zoneFlags = 0;
    else if (m_zoneFlags == 0)
        m_zoneFlags = DefaultZones;
}

// The colour is silently ignored unless showZone accepts the zone, so show a zone before colouring
// it.
void Map::setZoneColor(uint32 zone, const Color& color)
{
    if (showZone(zone)) m_zoneColors[zone] = color;
}

Color Map::getZoneColor(uint32 zone) const
{
    const auto it = m_zoneColors.find(zone);
    return it == m_zoneColors.end() ? Color::white : it->second;
}

void Map::beginGhostMode(float opacity)
{
    if (g_painter) g_painter->setOpacity(opacity);
}

// Sets full opacity rather than the value before beginGhostMode, so nested pairs do not restore
// the outer opacity.
void Map::endGhostMode()
{
    if (g_painter) g_painter->setOpacity(1.0f);
}

std::vector<std::string> Map::getDescriptions() const
{
    // none at all, not one empty line, once cleared
    if (m_description.empty()) return {};
    return stdext::split(m_description, "\n");
}
