#pragma once

#include "foundation/Position.h"
#include "game/world/CreatureType.h"
#include "game/world/Spawn.h"

#include <string>
#include <unordered_map>
#include <vector>

using SpawnVector = std::vector<SpawnPtr>;

// The server's monster and NPC descriptions and its spawns, loaded by scripts for map editing.
// Lookups that miss answer the null creature type. Spawns load once per process: clearing them
// does not allow a second load. Main thread only.
class CreatureManager
{
public:
    CreatureManager();

    // The state of a fresh process: no creature types or spawns, nothing loaded, a null type.
    void init();
    // every spawn and creature type dropped, the null type too
    void terminate();

    // The list file's entries, each a creature file beside it (".xml" added when missing). Its
    // failures throw to the calling script.
    void loadMonsters(const std::string& file);
    // every file of the folder as a creature file
    void loadNpcs(const std::string& folder);
    void loadSingleCreature(const std::string& file);
    // One creature file's text; a file without a look adds nothing.
    void loadCreatureBuffer(const std::string& buffer);
    // Logged, not thrown: the spawns read before a failure stay.
    void loadSpawns(const std::string& file);
    // Into the write directory under the name; a failure is logged.
    void saveSpawns(const std::string& file) const;

    const std::vector<CreatureTypePtr>& getCreatures() const { return m_creatures; }
    const CreatureTypePtr& getCreatureByName(std::string name) const;
    const CreatureTypePtr& getCreatureByLook(int look) const;
    const CreatureTypePtr& getNullCreatureType() const { return m_nullCreature; }

    SpawnPtr getSpawn(const Position& center) const;
    SpawnPtr getSpawnForPlacePos(const Position& pos) const;
    // the spawn of the centre with the radius, made when there is none
    SpawnPtr addSpawn(const Position& center, int radius);
    void deleteSpawn(const SpawnPtr& spawn);
    SpawnVector getSpawns() const;

    bool isLoaded() const { return m_loaded; }
    bool isSpawnLoaded() const { return m_spawnsLoaded; }

    // the creature types; the flags stay
    void clear() { m_creatures.clear(); }
    // every spawn emptied and dropped; the creatures they placed stay on the map
    void clearSpawns();

private:
    void readSpawns(const std::string& file);

    std::vector<CreatureTypePtr> m_creatures;
    std::unordered_map<Position, SpawnPtr, PositionHasher> m_spawns;
    bool m_loaded = false;
    bool m_spawnsLoaded = false;
    CreatureTypePtr m_nullCreature;
};

extern CreatureManager g_creatures;
