#pragma once

#include "foundation/BinaryTree.h"
#include "foundation/Color.h"
#include "foundation/stdext/block_pool.h"
#include "foundation/stdext/packed_attribute_map.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Map.h"
#include "game/world/Thing.h"

#include <string>
#include <vector>

// The attribute keys of an item that mean something to the client itself; the map file stores
// more, each under its own code.
enum ItemAttr : uint8 {
    ItemAttrActionId = 4,
    ItemAttrUniqueId = 5,
    ItemAttrText = 6,
    ItemAttrDesc = 7,
    ItemAttrTeleDestination = 8,
    // a house door's number within its house
    ItemAttrDoorId = 14,
    // present when the map file keeps the items inside this one below its node
    ItemAttrContainerItems = 23
};

// Every object of the item category: grounds, walls, equipment, fluids, stacks. Known by its
// client id (its appearance) and its server id (its entry in the item list), with a count or
// sub-type, the attributes a map file gives it and the items a map file keeps inside it.
// A map holds very many of them, so the record is kept small.
class Item : public Thing
{
public:
    Item() = default;
    // the client ids with a look of their own
    enum { HumidityPouch = 18216, EclipseSpear = 18237 };
    enum { MaxForgeHalfSteps = 10 };

    // A map message brings thousands at a time, most of them soon dropped: their blocks are kept.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    static ItemPtr create(int clientId)
    {
        ItemPtr item(new Item(boundClientId(uint32(clientId))));
        // the item may be a tile's ground
        g_map.noteTileChange();
        return item;
    }
    static ItemPtr createQvb(int serverId);
    // every field copied; the items inside are shared
    ItemPtr clone();

    // An id outside the item thing types is 0; the server id follows from the item list.
    void setId(uint32 clientId) override;
    uint32 getId() override { return m_clientId; }
    // A server id outside the item list is 0; the client id follows from the item list.
    void setQvbId(uint16 serverId);
    uint16 getServerId() const { return m_serverId; }
    bool isItem() override { return true; }
    bool isValid();

    const ThingTypePtr& getThingType() override;
    ThingType* getThingTypeRaw() override { return g_things.rawGetThingType(m_clientId, ThingCategoryItem).get(); }
    std::string getName();

    // the count of a stack, 1 for anything else
    int getCount();
    // the kind of a fluid or splash, else what the client version expects for no kind
    int getSubType();
    // the one field behind both
    void setCount(int count) { m_countOrSubType = uint16(count); }
    uint16 getCountOrSubType() const { return m_countOrSubType; }
    void setForgeHalfSteps(int halfSteps);
    int getForgeHalfSteps() const { return m_forgeHalfSteps; }
    // a percentage; negative when the server gave none
    void setHumidityPouchWater(int water) { m_humidityPouchWater = water; }
    int getHumidityPouchWater() const { return m_humidityPouchWater; }
    // Color::alpha: no tint
    void setColor(const Color& color) { m_color = color; }
    const Color& getColor() const { return m_color; }

    // What a map file keeps inside the item. Indexes outside the list give null and change
    // nothing (logged); a removed entry stays empty.
    ItemVector getContainerItems() const { return m_containerItems; }
    ItemPtr getContainerItem(int index) const;
    void addContainerItem(const ItemPtr& item) { m_containerItems.push_back(item); }
    void addContainerItemIndexed(const ItemPtr& item, int index);
    void removeContainerItem(int index);
    void clearContainerItems() { m_containerItems.clear(); }

    uint16 getActionId() const { return m_attribs.get<uint16>(ItemAttrActionId); }
    void setActionId(uint16 id) { m_attribs.set(ItemAttrActionId, id); }
    uint16 getUniqueId() const { return m_attribs.get<uint16>(ItemAttrUniqueId); }
    void setUniqueId(uint16 id) { m_attribs.set(ItemAttrUniqueId, id); }
    std::string getText() const { return m_attribs.get<std::string>(ItemAttrText); }
    void setText(const std::string& text) { m_attribs.set(ItemAttrText, text); }
    std::string getDescription() const { return m_attribs.get<std::string>(ItemAttrDesc); }
    void setDescription(const std::string& text) { m_attribs.set(ItemAttrDesc, text); }
    Position getTeleportDestination() const { return m_attribs.get<Position>(ItemAttrTeleDestination); }
    void setTeleportDestination(const Position& pos) { m_attribs.set(ItemAttrTeleDestination, pos); }
    uint8 getDoorId() const { return m_attribs.get<uint8>(ItemAttrDoorId); }
    void setDoorId(uint8 id) { m_attribs.set(ItemAttrDoorId, id); }

    // The frame of the item's pattern and phase with its tint; the eclipse spear over its energy,
    // a forged item on the map under the stars of its forge steps. The painter's colour is put
    // back.
    void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView = nullptr) override;
    // of the pattern and phase the item shows now: only the layer is taken from the arguments
    int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0,
                     int animationPhase = 0) override;

    // The sprite pattern to draw: the size of a stack, the kind of a fluid, or the position's;
    // left as given for an item that is not valid or hangs on a wall.
    void calculatePatterns(int& xPattern, int& yPattern, int& zPattern);
    // Every phase shows 500 ms, all items of a kind in step; the last one when not animating.
    int calculateAnimationPhase(bool animate);

    // The attributes of an item node of the map file, from the first one on (the caller has read
    // the node type and the server id), and the item nodes inside it. A failure is logged and
    // keeps what was read before it.
    void unserializeItem(const BinaryTreePtr& node);
    // This item as an item node with the items inside it.
    void serializeItem(const OutputBinaryTreePtr& out);
    // whether an item node keeps more of it than its server id: an attribute, a count other than
    // 1 or an item inside
    bool hasAttributes() const;

private:
    // both ids in the constructor's own stores, for the readers that make items by the thousand
    explicit Item(uint16 clientId) : m_clientId(clientId), m_serverId(serverIdOf(clientId)) {}
    static uint16 boundClientId(uint32 clientId)
    {
        return clientId < g_things.getThingTypes(ThingCategoryItem).size() ? uint16(clientId) : 0;
    }
    static uint16 serverIdOf(uint16 clientId) { return g_things.findItemTypeByClientId(clientId)->getServerId(); }
    void drawEnergy(const Point& dest, float scaleFactor, bool animate);
    void drawForgeStars(const Point& dest, float scaleFactor);
    void readAttributes(const BinaryTreePtr& node);
    // depth: the levels of items around this one
    void readNode(const BinaryTreePtr& node, int depth);
    void writeNode(const OutputBinaryTreePtr& out, int depth);
    // an entry of the items inside that was not removed
    bool holdsItems() const;
    // the entry at index, or null logged for an index outside the list
    ItemPtr* containerItemAt(int index, const char* operation);

    // In this order the attribute map's pointer lies on 8 bytes of its own, which the destructor
    // reads back from the constructor's stores at once.
    int32 m_humidityPouchWater = -1;
    uint16 m_clientId = 0;
    uint16 m_serverId = 0;
    uint16 m_countOrSubType = 1;
    uint8 m_forgeHalfSteps = 0;
    stdext::packed_attribute_map<uint8> m_attribs;
    Color m_color = Color::alpha;
    ItemVector m_containerItems;
};

// the blocks of plain items; a derived kind's are the heap's
using ItemBlocks = stdext::block_pool<sizeof(Item), 4096>;

inline void* Item::operator new(std::size_t size)
{
    return ItemBlocks::allocate(size);
}

inline void Item::operator delete(void* block, std::size_t size)
{
    ItemBlocks::release(block, size);
}
