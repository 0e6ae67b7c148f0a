/*
 * Keeps the thing types of the four categories, loads and saves them as one binary file, applies
 * markup overrides and builds item textures ahead of drawing. init must run first, since it makes
 * the null type that fills empty slots. A load reads into fresh lists and swaps them in, and
 * m_revision moves on when lists are replaced or types overridden. Map items pass through
 * queueMapTexture into a queue that timed batches work off one phase at a time; loading and
 * terminating clear that queue before they touch the lists.
 */
#include "game/assets/ThingTypeManager.h"

#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/time.h"
#include "graphics/SpriteAtlas.h"
#include "script/LuaInterface.h"

#include <cstdlib>

ThingTypeManager g_things;

namespace
{

// the first id of a category's records
uint16 firstIdOf(size_t category)
{
    // Slots below the first id, such as items 1 to 99, have no record in the file and keep the
    // null type.
    return category == ThingCategoryItem ? 100 : 1;
}

// "items", "creatures", "effects" and "missiles" of the override markup
ThingCategory categoryOfTag(const QVMLNodePtr& node)
{
    const std::string tag = node->tag();
    if (tag == "items") return ThingCategoryItem;
    if (tag == "creatures") return ThingCategoryCreature;
    if (tag == "effects") return ThingCategoryEffect;
    if (tag == "missiles") return ThingCategoryMissile;
    throw QVMLException(*node, "not a valid thing category");
}

} // namespace

void ThingTypeManager::init()
{
    ++m_revision;
    m_nullThingType = ThingTypePtr(new ThingType);
    m_datLoaded = false;
    m_datSignature = 0;
    for (ThingTypeList& list : m_thingTypes)
        list.assign(1, m_nullThingType);
    m_nullItemType = ItemTypePtr(new ItemType);
    m_itemTypes.assign(1, m_nullItemType);
    m_reverseItemTypes.clear();
    m_qvbLoaded = false;
    m_qvbMajorVersion = 0;
    m_qvbMinorVersion = 0;
}

void ThingTypeManager::terminate()
{
    // The pending event holds a pointer to this manager and would look up types that are gone, so
    // it is cancelled before the lists are cleared.
    resetTexturePreload();
    SpriteAtlas::instance().clear();
    ++m_revision;
    for (ThingTypeList& list : m_thingTypes)
        list.clear();
    m_nullThingType = nullptr;
    m_itemTypes.clear();
    m_reverseItemTypes.clear();
    m_nullItemType = nullptr;
}

bool ThingTypeManager::loadDat(std::string file)
{
    // every phase texture is built again
    resetTexturePreload();
    SpriteAtlas::instance().clear();
    // Set again only after a full read: until then saveDat refuses to write and queueMapTexture
    // takes nothing.
    m_datLoaded = false;
    m_datSignature = 0;
    try {
        file = g_resources.guessFilePath(file, "dat");
        const FileStreamPtr fin = g_resources.openFile(file);
        fin->cache();
        readDat(fin);
        m_datLoaded = true;
        g_lua.callGlobalField("g_things", "onLoadDat", file);
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to read dat '%s': %s'", file, e.what()));
        return false;
    }
}

void ThingTypeManager::readDat(const FileStreamPtr& fin)
{
    // What was read replaces the lists, also when a record fails; the old thing types go only
    // once the new ones are made.
    std::array<ThingTypeList, ThingInvalidCategory> lists;
    // Counts the lists whose size is known. If reading the third size fails, only the first two
    // categories are replaced and the others keep their old types.
    size_t sized = 0;
    const auto replace = [&] {
        for (size_t category = 0; category < sized; ++category)
            m_thingTypes[category].swap(lists[category]);
        ++m_revision;
    };
    try {
        m_datSignature = fin->getU32();
        // The file stores the highest id, so 105 gives 106 slots, of which items read 100 to 105.
        for (; sized < lists.size(); ++sized)
            lists[sized].assign(size_t(fin->getU16()) + 1, m_nullThingType);
        for (size_t category = 0; category < lists.size(); ++category) {
            ThingTypeList& list = lists[category];
            // A 16-bit counter would wrap to 0 after id 65535 and never end; size_t can reach a
            // list size of 65536.
            for (size_t id = firstIdOf(category); id < list.size(); ++id) {
                ThingTypePtr type(new ThingType);
                type->unserialize(uint16(id), ThingCategory(category), fin);
                // Stored only once fully read, so the slot of a failed record and those after it
                // keep the null type.
                list[id] = std::move(type);
            }
        }
    } catch (...) {
        replace();
        throw;
    }
    replace();
}

void ThingTypeManager::saveDat(const std::string& file)
{
    // This case throws to the caller; errors while writing are caught below and logged.
    if (!m_datLoaded) throw stdext::exception("failed to save, dat is not loaded");
    try {
        // the whole file is built in memory and written in one go
        const FileStreamPtr fin = g_resources.createFile(file);
        fin->cache();
        fin->addU32(m_datSignature);
        for (const ThingTypeList& list : m_thingTypes)
            fin->addU16(uint16(list.size() - 1));
        for (size_t category = 0; category < m_thingTypes.size(); ++category) {
            const ThingTypeList& list = m_thingTypes[category];
            for (size_t id = firstIdOf(category); id < list.size(); ++id)
                list[id]->serialize(fin);
        }
        fin->flush();
        fin->close();
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to save '%s': %s", file, e.what()));
    }
}

bool ThingTypeManager::loadQvml(std::string file)
{
    try {
        file = g_resources.guessFilePath(file, "qvml");
        const QVMLDocumentPtr doc = QVMLDocument::parse(file);
        for (const QVMLNodePtr& node : doc->children()) {
            const ThingCategory category = categoryOfTag(node);
            for (const QVMLNodePtr& child : node->children()) {
                const ThingTypePtr& type = getThingType(stdext::cast<uint16>(child->tag()), category);
                // The null type is shared by every empty slot, so an override of it would show up
                // in all of them.
                if (!type || type == m_nullThingType) throw QVMLException(*child, "thing not found");
                // before: a failing override may leave the type half changed
                ++m_revision;
                type->unserializeQvml(child);
            }
        }
        return true;
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to read dat qvml '%s': %s'", file, e.what()));
        return false;
    }
}

const ThingTypePtr& ThingTypeManager::getThingType(uint16 id, ThingCategory category) const
{
    if (const ThingTypePtr* slot = findSlot(id, category)) return *slot;
    g_logger.error(stdext::format("invalid thing type client id %d in category %d", int(id), int(category)));
    // After init, callers get the shared null type here rather than a null pointer.
    return m_nullThingType;
}

void ThingTypeManager::throwInvalidCategory(ThingCategory category)
{
    throw stdext::exception(stdext::format("invalid thing type category %d", int(category)));
}

ThingTypeList ThingTypeManager::findThingTypeByAttr(ThingAttr attr, ThingCategory category) const
{
    ThingTypeList found;
    if (category >= ThingInvalidCategory) return found;
    // The null type in empty slots has no attributes and so is not found.
    for (const ThingTypePtr& type : m_thingTypes[category])
        if (type->hasAttr(attr)) found.push_back(type);
    return found;
}

bool ThingTypeManager::isValidDatId(uint16 id, ThingCategory category) const
{
    // Slot 0 exists but holds the null type, so id 0 is ruled out by itself.
    return id != 0 && findSlot(id, category);
}

bool ThingTypeManager::isPreloadOn()
{
    static const bool on = [] {
        const char* value = std::getenv("VORLAN_TEXTURE_PRELOAD");
        return value && value[0] == '1';
    }();
    return on;
}

void ThingTypeManager::queueMapTexture(uint16 id)
{
    if (!isPreloadOn() || !m_datLoaded || id == 0) return;
    const ThingTypeList& items = m_thingTypes[ThingCategoryItem];
    if (id >= items.size() || m_preloadQueue.size() >= MaxPreloadEntries) return;
    const ThingType& type = *items[id];
    bool built = true;
    // Stops at the first phase without a texture. A type with no phases, such as the null type,
    // counts as built and is not queued.
    for (int phase = 0; phase < type.getAnimationPhases() && built; ++phase)
        built = type.hasTexture(phase);
    // The insert is reached only for an item with work left, and fails for one already waiting.
    if (built || !m_preloadIds.insert(id).second) return;
    m_preloadQueue.push_back({id, 0});
    if (!m_preloadEvent)
        m_preloadEvent = g_dispatcher.scheduleEvent([this] { preloadTextureBatch(); }, FirstPreloadDelayMs);
}

void ThingTypeManager::preloadTextureBatch()
{
    // The event has fired; with this left set, queueMapTexture would not schedule another.
    m_preloadEvent = nullptr;
    const int64 deadline = stdext::micros() + PreloadBatchMicros;
    int built = 0;
    // With item A of two phases and item B of one, the order is A0, B0, A1.
    while (!m_preloadQueue.empty()) {
        const PreloadEntry entry = m_preloadQueue.front();
        m_preloadQueue.pop_front();
        try {
            const ThingTypePtr& type = getThingType(entry.id, ThingCategoryItem);
            if (!type->hasTexture(entry.phase)) {
                type->getTexture(entry.phase);
                ++built;
            }
            // the item's phases take turns with the other items
            if (entry.phase + 1 < type->getAnimationPhases())
                m_preloadQueue.push_back({entry.id, entry.phase + 1});
            else
                m_preloadIds.erase(entry.id);
        } catch (const std::exception& e) {
            // its other phases wait until the map offers it again
            m_preloadIds.erase(entry.id);
            g_logger.error(stdext::format("Failed to preload the textures of item %d: %s", int(entry.id), e.what()));
        }
        // Tested after the entry, so each batch handles at least one even when a single build
        // outlasts the deadline. Phases built earlier do not add to the count, they only take
        // time.
        if (built >= PreloadBuildsPerBatch || stdext::micros() >= deadline) break;
    }
    if (!m_preloadQueue.empty())
        m_preloadEvent = g_dispatcher.scheduleEvent([this] { preloadTextureBatch(); }, PreloadDelayMs);
}

void ThingTypeManager::resetTexturePreload()
{
    if (m_preloadEvent) m_preloadEvent->cancel();
    m_preloadEvent = nullptr;
    // Cleared together with the ids: an id left behind would keep its item from being queued
    // again.
    m_preloadQueue.clear();
    m_preloadIds.clear();
}

std::vector<std::pair<uint16, int>> ThingTypeManager::getPreloadQueue() const
{
    std::vector<std::pair<uint16, int>> entries;
    for (const PreloadEntry& entry : m_preloadQueue)
        entries.emplace_back(entry.id, entry.phase);
    return entries;
}
