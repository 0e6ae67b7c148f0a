/*
 * Reads monster, NPC and spawn XML into the global g_creatures, answers lookups on them and writes
 * the spawns back. Creature files all end in loadCreatureBuffer, which appends one type to
 * m_creatures; loadMonsters reaches it through loadSingleCreature, loadNpcs directly. Spawns are
 * kept in m_spawns under their centre position. Order matters: loadSpawns refuses to run until
 * loadMonsters has finished once. Creature loading throws to its caller, whereas loadSpawns
 * catches and logs.
 */
#include "game/world/CreatureManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "game/assets/XmlText.h"
#include "game/world/CreatureType.h"
#include "game/world/WorldXml.h"

#include <tinyxml.h>

#include <algorithm>

CreatureManager g_creatures;

namespace
{

// A positive type is a creature look; otherwise the look is an item whose number comes from typeex
// and goes into the aux id, not the id. getCreatureByLook compares both for this reason.
Outfit outfitOf(const TiXmlElement& look)
{
    Outfit outfit;
    if (const int type = worldxml::number<int>(look, "type"); type > 0) {
        outfit.setCategory(ThingCategoryCreature);
        outfit.setId(type);
    } else {
        outfit.setCategory(ThingCategoryItem);
        outfit.setAuxId(worldxml::number<int>(look, "typeex"));
    }
    outfit.setHead(worldxml::number<int>(look, "head"));
    outfit.setBody(worldxml::number<int>(look, "body"));
    outfit.setLegs(worldxml::number<int>(look, "legs"));
    outfit.setFeet(worldxml::number<int>(look, "feet"));
    outfit.setAddons(worldxml::number<int>(look, "addons"));
    outfit.setMount(worldxml::number<int>(look, "mount"));
    return outfit;
}

} // namespace

CreatureManager::CreatureManager()
{
    init();
}

// The one place that sets the two loaded flags back to false; terminate, clear and clearSpawns
// leave them alone.
void CreatureManager::init()
{
    terminate();
    m_loaded = false;
    m_spawnsLoaded = false;
    m_nullCreature = CreatureType::create();
}

void CreatureManager::terminate()
{
    clearSpawns();
    m_creatures.clear();
    // Until the next init a lookup that misses returns a null pointer instead of the null type.
    m_nullCreature = nullptr;
}

void CreatureManager::loadMonsters(const std::string& file)
{
    TiXmlDocument document;
    if (const std::string error = xmltext::parseError(document, g_resources.readFileContents(file)); !error.empty())
        throw stdext::exception(
            stdext::format("cannot open monsters file '%s': '%s'", stdext::log_excerpt(file), error));
    const TiXmlElement* root = document.FirstChildElement();
    if (!root || root->ValueStr() != "monsters") throw stdext::exception("malformed monsters xml file");

    const std::size_t slash = file.find_last_of('/');
    // Entries are relative to the list file: "/data/monster/monsters.xml" with the entry
    // "rats/rat" gives "/data/monster/rats/rat.xml".
    const std::string directory = slash == std::string::npos ? file : file.substr(0, slash);
    for (const TiXmlElement* entry = root->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        std::string path = directory + "/" + worldxml::text(*entry, "file");
        if (!path.ends_with(".xml")) path += ".xml";
        loadSingleCreature(path);
    }
    // Set last, so a file that throws midway leaves it unset, though the types read before it stay
    // in m_creatures.
    m_loaded = true;
}

void CreatureManager::loadNpcs(const std::string& folder)
{
    std::string directory = folder;
    // File names are appended straight to the directory below, so it has to end in a slash.
    if (!directory.ends_with('/')) directory += '/';
    if (!g_resources.directoryExists(directory))
        throw stdext::exception(stdext::format("NPCs folder '%s' was not found.", stdext::log_excerpt(folder)));
    // The first file that fails to parse or has another root tag throws and ends the loop.
    // m_loaded is not touched, so NPCs alone do not open the way for loadSpawns.
    for (const std::string& name : g_resources.listDirectoryFiles(directory))
        loadCreatureBuffer(g_resources.readFileContents(directory + name));
}

void CreatureManager::loadSingleCreature(const std::string& file)
{
    loadCreatureBuffer(g_resources.readFileContents(file));
}

void CreatureManager::loadCreatureBuffer(const std::string& buffer)
{
    TiXmlDocument document;
    if (const std::string error = xmltext::parseError(document, buffer); !error.empty())
        throw stdext::exception(stdext::format("cannot load creature buffer: %s", error));
    const TiXmlElement* root = document.FirstChildElement();
    if (!root || (root->ValueStr() != "monster" && root->ValueStr() != "npc"))
        throw stdext::exception("invalid root tag name");

    const TiXmlElement* look = root->FirstChildElement("look");
    if (!look) return;
    const CreatureTypePtr type = CreatureType::create();
    // Stored in the same nameForm that getCreatureByName applies to its argument; the two must
    // stay alike or the plain comparison there fails.
    type->setName(CreatureType::nameForm(worldxml::text(*root, "name")));
    type->setOutfit(outfitOf(*look));
    // Names are not checked for duplicates; a type loaded twice is listed twice and the lookups
    // find the earlier one.
    m_creatures.push_back(type);
}

// The reference points into m_creatures or at m_nullCreature, so a later load, clear or init can
// invalidate it. Copy the pointer to keep the type.
const CreatureTypePtr& CreatureManager::getCreatureByName(std::string name) const
{
    name = CreatureType::nameForm(std::move(name));
    const auto found = std::find_if(m_creatures.begin(), m_creatures.end(),
                                    [&](const CreatureTypePtr& type) { return type->getName() == name; });
    if (found != m_creatures.end()) return *found;
    g_logger.warning(stdext::format("could not find creature with name: %s", stdext::log_excerpt(name)));
    return m_nullCreature;
}

// Searches in load order and takes the first match on either number, so look 130 can find a
// creature outfit 130 or an item look with typeex 130.
const CreatureTypePtr& CreatureManager::getCreatureByLook(int look) const
{
    const auto found = std::find_if(m_creatures.begin(), m_creatures.end(), [look](const CreatureTypePtr& type) {
        const Outfit outfit = type->getOutfit();
        return outfit.getId() == look || outfit.getAuxId() == look;
    });
    if (found != m_creatures.end()) return *found;
    g_logger.warning(stdext::format("could not find creature with looktype: %d", look));
    return m_nullCreature;
}

// Needs the exact centre; getSpawnForPlacePos is the search by range.
SpawnPtr CreatureManager::getSpawn(const Position& center) const
{
    const auto found = m_spawns.find(center);
    if (found != m_spawns.end()) return found->second;
    g_logger.debug(stdext::format("failed to find spawn at center %s", stdext::to_string(center)));
    return nullptr;
}

SpawnPtr CreatureManager::getSpawnForPlacePos(const Position& pos) const
{
    // The map has no fixed order, so where the ranges of several spawns overlap, which of them is
    // returned is not defined.
    for (const auto& [center, spawn] : m_spawns)
        if (spawn->isInRange(pos)) return spawn;
    return nullptr;
}

SpawnPtr CreatureManager::addSpawn(const Position& center, int radius)
{
    // The index inserts a null pointer for a new centre, which the next lines fill. For a known
    // centre the existing spawn is kept and just gets the new radius: adding with 3 and then 5
    // returns the same spawn, now with 5.
    SpawnPtr& spawn = m_spawns[center];
    if (!spawn) {
        spawn = Spawn::create();
        spawn->setCenterPos(center);
    }
    spawn->setRadius(radius);
    return spawn;
}

void CreatureManager::deleteSpawn(const SpawnPtr& spawn)
{
    // Erases by centre, not by identity. The key is not updated when a stored spawn's centre
    // changes, so the two have to stay equal for this to find it.
    if (spawn) m_spawns.erase(spawn->getCenterPos());
}

SpawnVector CreatureManager::getSpawns() const
{
    SpawnVector spawns;
    spawns.reserve(m_spawns.size());
    for (const auto& [center, spawn] : m_spawns)
        spawns.push_back(spawn);
    return spawns;
}

void CreatureManager::clearSpawns()
{
    // Pointers handed out by getSpawns can outlive the map's entry, so spawns are emptied before
    // they are dropped.
    for (const auto& [center, spawn] : m_spawns)
        spawn->clearCreatures();
    m_spawns.clear();
}

void CreatureManager::loadSpawns(const std::string& file)
{
    if (!m_loaded) {
        g_logger.warning("creatures aren't loaded yet to load spawns.");
        return;
    }
    if (m_spawnsLoaded) {
        g_logger.warning("attempt to reload spawns.");
        return;
    }
    try {
        readSpawns(file);
        // Reached only when readSpawns did not throw, so a failed load may be tried again.
        m_spawnsLoaded = true;
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to load '%s': %s", stdext::log_excerpt(file), e.what()));
    }
}

void CreatureManager::readSpawns(const std::string& file)
{
    TiXmlDocument document;
    if (const std::string error = xmltext::parseError(document, g_resources.readFileContents(file)); !error.empty())
        throw stdext::exception(
            stdext::format("cannot load spawns xml file '%s: '%s'", stdext::log_excerpt(file), error));
    const TiXmlElement* root = document.FirstChildElement();
    if (!root || root->ValueStr() != "spawns") throw stdext::exception("malformed spawns file");
    for (const TiXmlElement* node = root->FirstChildElement(); node; node = node->NextSiblingElement()) {
        if (node->ValueStr() != "spawn") throw stdext::exception("invalid spawn node");
        const SpawnPtr spawn = Spawn::create();
        spawn->load(*node);
        // The first spawn at a centre wins: a second node with the same centre is dropped, and so
        // is one whose centre addSpawn or a failed earlier load has already filled.
        m_spawns.try_emplace(spawn->getCenterPos(), spawn);
    }
}

void CreatureManager::saveSpawns(const std::string& file) const
{
    TiXmlDocument document;
    worldxml::declare(document);
    // Linking hands the element to the document, which deletes it with itself, so nothing here is
    // freed by hand.
    auto* root = new TiXmlElement("spawns");
    document.LinkEndChild(root);
    // The order of nodes follows the hash map, so two saves of equal spawns may list them
    // differently.
    for (const auto& [center, spawn] : m_spawns) {
        auto* node = new TiXmlElement("spawn");
        spawn->save(*node);
        root->LinkEndChild(node);
    }
    worldxml::save(document, file, "spawns");
}
