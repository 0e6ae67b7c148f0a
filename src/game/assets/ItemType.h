#pragma once

#include "foundation/FileStream.h"
#include "foundation/LuaObject.h"
#include "foundation/stdext/indexed_storage.h"
#include "game/assets/AssetsDeclarations.h"

#include <string>

// The item group of the server's item list; the item files may hold other numbers as well.
enum ItemCategory : uint8 {
    ItemCategoryInvalid = 0,
    ItemCategoryWeapon = 3,
    ItemCategoryAmmunition = 4,
    ItemCategoryArmor = 5,
    ItemCategoryCharges = 6,
    ItemCategoryTeleport = 7,
    ItemCategoryMagicField = 8,
    ItemCategoryKey = 10,
    ItemCategoryDoor = 13
};

enum ItemTypeAttr : uint8 {
    ItemTypeAttrServerId = 16,
    ItemTypeAttrClientId = 17,
    ItemTypeAttrName = 18,
    ItemTypeAttrDesc = 19,
    ItemTypeAttrWritable = 29
};

// One item of the server's item list: its server id, the client id of its appearance, its name
// and a few properties. The server and the map file speak server ids.
class ItemType : public LuaObject
{
public:
    // One item node of the item binary tree: the category, the flags, then attributes until the
    // node ends or a code is 0 or 255. The server id goes through g_things, which adds the items
    // a file skips. Throws stdext::exception where the node is cut short.
    void unserialize(const BinaryTreePtr& node);

    // every item made looks it up: a field of its own
    uint16 getServerId() const { return m_serverId; }
    void setServerId(uint16 id) { m_serverId = id; }
    uint16 getClientId() const { return m_attribs.get<uint16>(ItemTypeAttrClientId); }
    void setClientId(uint16 id) { m_attribs.set(ItemTypeAttrClientId, id); }
    bool hasClientId() const { return m_attribs.has(ItemTypeAttrClientId); }
    std::string getName() const { return m_attribs.get<std::string>(ItemTypeAttrName); }
    void setName(const std::string& name) { m_attribs.set(ItemTypeAttrName, name); }
    std::string getDescription() const { return m_attribs.get<std::string>(ItemTypeAttrDesc); }
    void setDescription(const std::string& description) { m_attribs.set(ItemTypeAttrDesc, description); }
    bool isWritable() const { return m_attribs.get<bool>(ItemTypeAttrWritable); }
    ItemCategory getCategory() const { return m_category; }
    void setCategory(ItemCategory category) { m_category = category; }
    // true until read from the item list
    bool isNull() const { return m_null; }

private:
    stdext::indexed_storage m_attribs;
    uint16 m_serverId = 0;
    ItemCategory m_category = ItemCategoryInvalid;
    bool m_null = true;
};
