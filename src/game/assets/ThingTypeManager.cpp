#include "game/assets/ThingTypeManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"
#include "graphics/SpriteAtlas.h"
#include "script/LuaInterface.h"

ThingTypeManager g_things;

namespace
{

// the first id of a category's records
uint16 firstIdOf(size_t category)
{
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
    SpriteAtlas::instance().clear();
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
    SpriteAtlas::instance().clear();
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
    size_t sized = 0;
    const auto replace = [&] {
        for (size_t category = 0; category < sized; ++category)
            m_thingTypes[category].swap(lists[category]);
    };
    try {
        m_datSignature = fin->getU32();
        for (; sized < lists.size(); ++sized)
            lists[sized].assign(size_t(fin->getU16()) + 1, m_nullThingType);
        for (size_t category = 0; category < lists.size(); ++category) {
            ThingTypeList& list = lists[category];
            for (size_t id = firstIdOf(category); id < list.size(); ++id) {
                ThingTypePtr type(new ThingType);
                type->unserialize(uint16(id), ThingCategory(category), fin);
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
                if (!type || type == m_nullThingType) throw QVMLException(*child, "thing not found");
                type->unserializeQvml(child);
            }
        }
        return true;
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to read dat qvml '%s': %s'", file, e.what()));
        return false;
    }
}

const ThingTypePtr* ThingTypeManager::findSlot(uint16 id, ThingCategory category) const
{
    if (category >= ThingInvalidCategory || id >= m_thingTypes[category].size()) return nullptr;
    return &m_thingTypes[category][id];
}

const ThingTypePtr& ThingTypeManager::getThingType(uint16 id, ThingCategory category) const
{
    if (const ThingTypePtr* slot = findSlot(id, category)) return *slot;
    g_logger.error(stdext::format("invalid thing type client id %d in category %d", int(id), int(category)));
    return m_nullThingType;
}

const ThingTypePtr& ThingTypeManager::rawGetThingType(uint16 id, ThingCategory category) const
{
    const ThingTypePtr* slot = findSlot(id, category);
    return slot ? *slot : m_nullThingType;
}

const ThingTypeList& ThingTypeManager::getThingTypes(ThingCategory category) const
{
    if (category >= ThingInvalidCategory)
        throw stdext::exception(stdext::format("invalid thing type category %d", int(category)));
    return m_thingTypes[category];
}

ThingTypeList ThingTypeManager::findThingTypeByAttr(ThingAttr attr, ThingCategory category) const
{
    ThingTypeList found;
    if (category >= ThingInvalidCategory) return found;
    for (const ThingTypePtr& type : m_thingTypes[category])
        if (type->hasAttr(attr)) found.push_back(type);
    return found;
}

bool ThingTypeManager::isValidDatId(uint16 id, ThingCategory category) const
{
    return id != 0 && findSlot(id, category);
}
