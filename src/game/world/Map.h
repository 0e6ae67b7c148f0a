#pragma once

#include "foundation/Color.h"
#include "foundation/Position.h"
#include "foundation/Size.h"
#include "game/assets/ThingType.h"
#include "game/world/KnownCreatureTable.h"
#include "game/world/VorlanPathSearch.h"
#include "game/world/WorldDeclarations.h"

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

// The tiles of a 32 × 32 square of one floor, all empty when the block is made.
class TileBlock
{
public:
    enum { Side = 32, Size = Side * Side };

    // the block of a map position on its floor
    static uint32 keyOf(const Position& pos) { return uint32(pos.y / Side) * 2048 + uint32(pos.x / Side); }
    static int indexOf(const Position& pos) { return pos.x % Side + (pos.y % Side) * Side; }

    TilePtr& at(const Position& pos) { return m_tiles[indexOf(pos)]; }
    const TilePtr& at(const Position& pos) const { return m_tiles[indexOf(pos)]; }
    const std::array<TilePtr, Size>& getTiles() const { return m_tiles; }

private:
    std::array<TilePtr, Size> m_tiles;
};

// What the client keeps around the centre: tiles up to top rows above it, right columns to its
// right and so on.
struct AwareRange {
    int top = 8;
    int right = 16;
    int bottom = 9;
    int left = 15;
};

// The client's model of the world the server describes: the tiles of all floors, each floor a
// hash map of blocks so that a sparse world costs memory only where tiles exist; the creatures
// the server introduced, missiles in flight, texts, and the view state the server drives (centre,
// aware range, world light). Its observers hear of every change. Main thread only.
class Map
{
public:
    enum { FloorCount = 16 };
    // the zones shown by setShowZones: protection zone and house
    enum { DefaultZones = 0x41 };
    // how long texture building goes unbounded after a jump or a floor change
    enum { JumpBudgetPauseMs = 1000 };

    void init();
    // everything released
    void terminate();
    // Empties the map: tiles, creatures, missiles, texts and waypoints, the towns and houses, and
    // the creatures of the spawns.
    void clean();
    // What a game's end drops; the tiles stay for the next game.
    void clearCreaturesAndMissiles();

    // A new empty tile at a map position, in place of the one there; null off the map.
    TilePtr createTile(const Position& pos);
    TilePtr getOrCreateTile(const Position& pos);
    // null off the map and where no tile was made
    const TilePtr& getTile(const Position& pos) const;
    // every tile of a floor, of all floors below 0, none above 15
    std::vector<TilePtr> getTiles(int floor) const;
    // Empties the tile and drops it when nothing on it is left to keep.
    void cleanTile(const Position& pos);
    // Moves on whenever a tile comes or goes, the first thing of a tile changes or an item takes
    // another id: what a walk read of the tiles' places and grounds holds while it stays.
    uint64 getRevision() const { return m_revision; }
    void noteTileChange() { ++m_revision; }
    // Tells those who show the map that the tile changed; drawableSetChanged: things, effects or
    // walkers came or went, not just their looks, and the minimap records the square again.
    void notifyTileUpdate(const Position& pos, bool drawableSetChanged);

    // Items, creatures and effects go onto the tile; missiles and texts into lists of their own.
    void addThing(const ThingPtr& thing, const Position& pos, int stackPos);
    // whether it was there
    bool removeThing(const ThingPtr& thing);
    bool removeThingByPos(const Position& pos, int stackPos);
    ThingPtr getThing(const Position& pos, int stackPos) const;
    // Up to max items of the client id, the first of each position, by floor and block order.
    std::map<Position, ItemPtr> findItemsById(uint16 clientId, uint32 max) const;
    // an item, or the item on top of a creature's tile
    void colorizeThing(const ThingPtr& thing, const Color& color);
    void removeThingColor(const ThingPtr& thing);
    void cleanTexts();
    StaticTextPtr getStaticText(const Position& pos) const;
    const std::array<std::vector<MissilePtr>, FloorCount>& getFloorMissiles() const { return m_floorMissiles; }
    const std::vector<AnimatedTextPtr>& getAnimatedTexts() const { return m_animatedTexts; }
    const std::vector<StaticTextPtr>& getStaticTexts() const { return m_staticTexts; }

    // the creatures known by id, whether on a tile or not
    void addCreature(const CreaturePtr& creature);
    CreaturePtr getCreatureById(uint32 id) const;
    void removeCreatureById(uint32 id);
    // The creatures on the tiles around center, floor by floor downwards, each tile's topmost first.
    CreatureVector getSpectatorsInRangeEx(const Position& center, bool multiFloor, int minXRange, int maxXRange,
                                          int minYRange, int maxYRange) const;
    CreatureVector getSpectators(const Position& center, bool multiFloor) const;
    CreatureVector getSpectatorsInRange(const Position& center, bool multiFloor, int xRange, int yRange) const;
    // the part of the aware range that can be seen
    CreatureVector getSightSpectators(const Position& center, bool multiFloor) const;

    // Not owned: an observer removes itself before it goes.
    void addMapView(MapObserver* view);
    void removeMapView(MapObserver* view);

    void setCentralPosition(const Position& pos);
    const Position& getCentralPosition() const { return m_centralPosition; }
    void setAwareRange(const AwareRange& range);
    void resetAwareRange() { setAwareRange(AwareRange()); }
    const AwareRange& getAwareRange() const { return m_awareRange; }
    int getFirstAwareFloor() const;
    int getLastAwareFloor() const;
    bool isAwareOfPosition(const Position& pos) const;
    // Creatures leave their tiles (they stay known) and speech bubbles go once out of range.
    void removeUnawareThings();
    bool isLookPossible(const Position& pos) const;
    // a full ground on a floor above, from firstFloor on
    bool isCovered(Position pos, int firstFloor) const;
    bool isCompletelyCovered(Position pos, int firstFloor) const;

    void setLight(const Light& light) { m_light = light; }
    const Light& getLight() const { return m_light; }

    void setShowZone(uint32 zone, bool show);
    void setShowZones(bool show);
    bool showZones() const { return m_zoneFlags != 0; }
    bool showZone(uint32 zone) const { return (m_zoneFlags & zone) == zone; }
    // only while the zone is shown
    void setZoneColor(uint32 zone, const Color& color);
    // white until set
    Color getZoneColor(uint32 zone) const;
    void setZoneOpacity(float opacity) { m_zoneOpacity = opacity; }
    float getZoneOpacity() const { return m_zoneOpacity; }

    void setShowAnimations(bool show) { m_showAnimations = show; }
    bool isShowingAnimations() const { return m_showAnimations; }
    // animations are always forced
    void setForceShowAnimations(bool) {}
    bool isForcingAnimations() const { return true; }
    void beginGhostMode(float opacity);
    void endGhostMode();

    void setWidth(uint16 width) { m_size.setWidth(width); }
    void setHeight(uint16 height) { m_size.setHeight(height); }
    Size getSize() const { return m_size; }
    void setDescription(const std::string& description) { m_description = description; }
    const std::string& getDescription() const { return m_description; }
    std::vector<std::string> getDescriptions() const;
    void clearDescriptions() { m_description.clear(); }
    void setHouseFile(const std::string& file) { m_houseFile = file; }
    const std::string& getHouseFile() const { return m_houseFile; }
    void setSpawnFile(const std::string& file) { m_spawnFile = file; }
    const std::string& getSpawnFile() const { return m_spawnFile; }
    std::unordered_map<Position, std::string, PositionHasher>& getWaypoints() { return m_waypoints; }
    const std::unordered_map<Position, std::string, PositionHasher>& getWaypoints() const { return m_waypoints; }

    // A walking path on one floor over the tiles the map is aware of and the minimap's squares
    // beyond; flags are Qrv::PathFindFlags.
    std::tuple<std::vector<Qrv::Direction>, Qrv::PathFindResult> findPath(const Position& start, const Position& goal,
                                                                          int maxComplexity, int flags);
    // The same search in slices over later dispatcher polls; callback once at its end unless
    // shouldContinue turned false before. Both must be set.
    void findPathAsync(const Position& start, const Position& goal, int maxComplexity, int flags,
                       VorlanPathSearch::Callback callback, VorlanPathSearch::Predicate shouldContinue);

    // The map file (QVBM): its tiles, houses, towns and waypoints are added to what the map holds.
    // The item list must be loaded. A failure is logged and keeps what was read before it.
    void loadQvbm(const std::string& fileName);
    // Into the write directory under the name, with the names of its houses and spawns files;
    // a failure is logged.
    void saveQvbm(const std::string& fileName);
    // The map cache (QRVM): every tile it holds replaces the map's tile there. A failure is logged
    // and keeps the tiles read before it.
    bool loadQrvm(const std::string& fileName);
    // Every tile with things, its items by client id and count; into the write directory.
    void saveQrvm(const std::string& fileName);

private:
    // false when an existing text took it in
    bool addTextThing(const ThingPtr& thing, const Position& pos);
    // the thing put on or taken from a tile, the tile told of it
    template <class Change> void changeTile(const ThingPtr& thing, const TilePtr& tile, Change change);
    void updateMinimap(const Position& pos, const TilePtr& tile);
    // the deferred move of a local player the server left off its tile
    static void placeLocalPlayer();

    std::array<std::unordered_map<uint32, TileBlock>, FloorCount> m_tileBlocks;
    uint64 m_revision = 1;
    KnownCreatureTable m_knownCreatures;
    std::array<std::vector<MissilePtr>, FloorCount> m_floorMissiles;
    std::vector<AnimatedTextPtr> m_animatedTexts;
    std::vector<StaticTextPtr> m_staticTexts;
    std::vector<MapObserver*> m_mapViews;
    std::unordered_map<Position, std::string, PositionHasher> m_waypoints;
    bool m_showAnimations = false;
    uint32 m_zoneFlags = 0;
    // a zone's flag value to its tint, only those set
    std::unordered_map<uint32, Color> m_zoneColors;
    float m_zoneOpacity = 0;
    Light m_light;
    Position m_centralPosition;
    // the next centre after start or clean is a jump
    bool m_cleaned = true;
    std::string m_description;
    std::string m_houseFile;
    std::string m_spawnFile;
    // 0 where unset, as the map file writes it
    Size m_size{0, 0};
    AwareRange m_awareRange;
};

extern Map g_map;
