/*
 * Fills the two item type lists from the binary tree file and searches them. loadQvb opens the
 * file and readQvb checks its head, then turns each child node into an item type and files it by
 * server id and by client id. takeQvbServerId carries the previous and highest server id from node
 * to node, so readQvb resets both before the first one. Unused server-id slots hold the shared
 * null item type and not an empty pointer, which lets the searches dereference every slot.
 */
#include "game/assets/ThingTypeManager.h"

#include "foundation/BinaryTree.h"
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "script/LuaInterface.h"

#include <algorithm>

namespace
{

// the root's attribute that carries the file's version, and the version's length
constexpr uint8 QvbRootVersion = 1;
// Covers what readQvb consumes: two 4-byte version numbers, 4 skipped bytes and 128 more, 140 in
// all.
constexpr uint16 QvbRootVersionLength = 140;
// the first id of the server's item list: a file's first node fills no gap before it
constexpr uint16 QvbIdsBefore = 99;

} // namespace

void ThingTypeManager::loadQvb(const std::string& file)
{
    try {
        const FileStreamPtr fin = g_resources.openFile(file);
        fin->cache();
        readQvb(fin);
        // Set only once the whole tree is read, and before the Lua callback, so a handler that
        // calls loadXml passes its check.
        m_qvbLoaded = true;
        g_lua.callGlobalField("g_things", "onLoadQvb", file);
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to load '%s' (QVB file): %s", file, e.what()));
    }
}

void ThingTypeManager::readQvb(const FileStreamPtr& fin)
{
    if (fin->getU32() != 0) throw stdext::exception("invalid qvb file");
    const BinaryTreePtr root = fin->getBinaryTree();
    root->skip(1); // the node type
    if (root->getU32() != 0) throw stdext::exception("invalid qvb file");
    // With any other attribute the version numbers keep their earlier values.
    if (root->getU8() == QvbRootVersion) {
        if (root->getU16() != QvbRootVersionLength) throw stdext::exception("invalid qvb root attr version size");
        m_qvbMajorVersion = root->getU32();
        m_qvbMinorVersion = root->getU32();
        // a build number and a description
        root->skip(4);
        root->skip(128);
    }

    // Fetched before the lists are touched, so a failure up to here leaves both as they were.
    const BinaryTreeVec nodes = root->getChildren();
    m_reverseItemTypes.clear();
    m_itemTypes.resize(nodes.size() + 1, m_nullItemType);
    // Only a starting size; the add methods grow the lists when an id lies further out.
    m_reverseItemTypes.resize(nodes.size() + 1, m_nullItemType);
    m_previousServerId = QvbIdsBefore;
    m_highestServerId = 0;
    for (const BinaryTreePtr& node : nodes) {
        const ItemTypePtr type(new ItemType);
        // Comes before the two adds, which take their slots from the ids read here.
        type->unserialize(node);
        addItemType(type);
        addReverseItemType(type);
    }
}

std::optional<uint16> ThingTypeManager::offsetItemId(uint16 serverId)
{
    // newer lists number a few items from 30001 as well, older ones from 20001
    const int offset = g_versions.getClientVersion() >= 960 ? 30000 : 20000;
    // Both ends are excluded: from version 960 on, 30001 to 30099 stand for 1 to 99, while 30000
    // and 30100 are ordinary ids.
    if (serverId > offset && serverId < offset + 100) return uint16(serverId - offset);
    return std::nullopt;
}

uint16 ThingTypeManager::takeQvbServerId(uint16 id)
{
    if (const std::optional<uint16> own = offsetItemId(id)) {
        id = *own;
    } else if (m_previousServerId > QvbIdsBefore) {
        // Only above every id of this load: a file out of order would otherwise empty items it
        // gave, and make each step back cost a run over the whole id range.
        for (int gap = std::max(m_previousServerId, m_highestServerId) + 1; gap < id; ++gap) {
            // With 105 as previous and highest id, a node of 108 gets 106 and 107 made here. These
            // are objects of their own, so getItemType finds them and the item XML can name them.
            const ItemTypePtr type(new ItemType);
            type->setServerId(uint16(gap));
            addItemType(type);
        }
    }
    // Updated after the loop, which needs the earlier values. An offset id stores its small
    // number, so the node after it fills no gap either.
    m_previousServerId = id;
    m_highestServerId = std::max(m_highestServerId, id);
    return id;
}

void ThingTypeManager::addItemType(const ItemTypePtr& item)
{
    const uint16 id = item->getServerId();
    if (id >= m_itemTypes.size()) m_itemTypes.resize(size_t(id) + 1, m_nullItemType);
    m_itemTypes[id] = item;
}

void ThingTypeManager::addReverseItemType(const ItemTypePtr& item)
{
    const uint16 id = item->getClientId();
    // New slots are empty pointers here, which findItemTypeByClientId checks for. When items share
    // a client id, the last one added holds the slot.
    if (id >= m_reverseItemTypes.size()) m_reverseItemTypes.resize(size_t(id) + 1);
    m_reverseItemTypes[id] = item;
}

const ItemTypePtr& ThingTypeManager::getItemType(uint16 serverId) const
{
    if (serverId < m_itemTypes.size() && m_itemTypes[serverId] != m_nullItemType) return m_itemTypes[serverId];
    g_logger.error(stdext::format("invalid thing type, server id: %d", int(serverId)));
    return m_nullItemType;
}

const ItemTypePtr& ThingTypeManager::findItemTypeByName(const std::string& name) const
{
    for (const ItemTypePtr& type : m_itemTypes)
        if (type->getName() == name) return type;
    return m_nullItemType;
}

// Slots with the null item type are tested too, so if it matches it appears once for each such
// slot.
template <typename Match> ItemTypeList ThingTypeManager::findItemTypes(const Match& match) const
{
    ItemTypeList found;
    for (const ItemTypePtr& type : m_itemTypes)
        if (match(*type)) found.push_back(type);
    return found;
}

ItemTypeList ThingTypeManager::findItemTypesByName(const std::string& name) const
{
    return findItemTypes([&](const ItemType& type) { return type.getName() == name; });
}

ItemTypeList ThingTypeManager::findItemTypesByString(const std::string& text) const
{
    // Case counts, and an empty text is found in every name, so it returns the whole list.
    return findItemTypes([&](const ItemType& type) { return type.getName().find(text) != std::string::npos; });
}

ItemTypeList ThingTypeManager::findItemTypeByCategory(ItemCategory category) const
{
    return findItemTypes([&](const ItemType& type) { return type.getCategory() == category; });
}
