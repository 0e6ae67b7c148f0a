#pragma once

#include "foundation/LuaObject.h"
#include "foundation/Position.h"
#include "game/world/Item.h"

#include <deque>
#include <string>

// One open container window: the page of items the server shows, in slot order, each given its
// container position. Slots from the server count from the container's first item; the slots
// of events count from the page's. The session feeds it and it tells scripts what changed
// through the object's fields "onOpen", "onClose", "onSizeChange", "onAddItem",
// "onUpdateItem" and "onRemoveItem".
class Container : public LuaObject
{
public:
    // A thing in slot s of container c lies at (SlotX, c | SlotBit, s).
    static constexpr int SlotX = 65535;
    static constexpr int SlotBit = 0x40;

    Container(int id, int capacity, const std::string& name, const ItemPtr& containerItem, bool hasParent,
              bool isUnlocked, bool hasPages, int containerSize, int firstIndex);

    // the item of the page's slot, null outside the page
    ItemPtr getItem(int slot) const;
    std::deque<ItemPtr> getItems() const { return m_items; }
    int getItemsCount() const { return int(m_items.size()); }
    Position getSlotPosition(int slot) const;
    const std::string& getName() const { return m_name; }
    int getId() const { return m_id; }
    int getCapacity() const { return m_capacity; }
    const ItemPtr& getContainerItem() const { return m_containerItem; }
    bool hasParent() const { return m_hasParent; }
    bool isClosed() const { return m_closed; }
    bool isUnlocked() const { return m_unlocked; }
    bool hasPages() const { return m_hasPages; }
    int getSize() const { return m_size; }
    int getFirstIndex() const { return m_firstIndex; }
    // the first item of the client id and, unless -1, the sub-type
    ItemPtr findItemById(uint32 itemId, int subType) const;

    void onOpen(const ContainerPtr& previousContainer);
    void onClose();
    // appended without events
    void onAddItems(const std::vector<ItemPtr>& items);
    void onAddItem(const ItemPtr& item, int slot);
    void onUpdateItem(int slot, const ItemPtr& item);
    // lastItem: the item that moves up from the next page, if any
    void onRemoveItem(int slot, const ItemPtr& lastItem);

private:
    void updateItemsPositions();
    // the page's slot of a server slot, or -1 logged for one outside the list
    int pageSlotOf(int slot, const char* operation) const;

    int m_id;
    int m_capacity;
    ItemPtr m_containerItem;
    std::string m_name;
    bool m_hasParent;
    bool m_closed = false;
    bool m_unlocked;
    bool m_hasPages;
    int m_size;
    int m_firstIndex;
    std::deque<ItemPtr> m_items;
};
