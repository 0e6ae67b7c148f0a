/*
 * Keeps one page of a container's items in a deque whose index is the page's slot, beside m_size,
 * which also counts the items on other pages. Slots from the server become page slots by
 * subtracting m_firstIndex. A change to the deque sets the items' positions again before scripts
 * hear of it, so a handler finds them in place.
 */
#include "game/world/Container.h"

#include "foundation/Logger.h"
#include "game/assets/GameValueCasts.h"
#include "script/LuaInterface.h"

Container::Container(int id, int capacity, const std::string& name, const ItemPtr& containerItem, bool hasParent,
                     bool isUnlocked, bool hasPages, int containerSize, int firstIndex)
    : m_id(id), m_capacity(capacity), m_containerItem(containerItem), m_name(name), m_hasParent(hasParent),
      m_unlocked(isUnlocked), m_hasPages(hasPages), m_size(containerSize), m_firstIndex(firstIndex)
{
}

ItemPtr Container::getItem(int slot) const
{
    if (slot < 0 || slot >= int(m_items.size())) return nullptr;
    return m_items[slot];
}

Position Container::getSlotPosition(int slot) const
{
    // Slot 5 of container 2 gives (65535, 66, 5), as 2 | 0x40 is 66.
    return Position(SlotX, uint16(m_id | SlotBit), int16(uint8(slot)));
}

ItemPtr Container::findItemById(uint32 itemId, int subType) const
{
    for (const ItemPtr& item : m_items)
        if (item && item->getId() == itemId && (subType == -1 || item->getSubType() == subType)) return item;
    return nullptr;
}

void Container::onOpen(const ContainerPtr& previousContainer)
{
    callLuaField("onOpen", previousContainer);
}

void Container::onClose()
{
    // Set before the event, so a handler that asks isClosed is told true.
    m_closed = true;
    callLuaField("onClose");
}

void Container::onAddItems(const std::vector<ItemPtr>& items)
{
    m_items.insert(m_items.end(), items.begin(), items.end());
    updateItemsPositions();
}

void Container::onAddItem(const ItemPtr& item, int slot)
{
    slot -= m_firstIndex;
    // Counted before the page test, since an item on another page makes the container larger too.
    ++m_size;
    // on another page
    if (m_hasPages && slot > m_capacity) {
        callLuaField("onSizeChange", m_size);
        return;
    }
    // An item put in front moves the others up by one slot, so all positions are set again below.
    if (slot == 0)
        m_items.push_front(item);
    else
        m_items.push_back(item);
    updateItemsPositions();
    callLuaField("onSizeChange", m_size);
    callLuaField("onAddItem", slot, item);
}

int Container::pageSlotOf(int slot, const char* operation) const
{
    slot -= m_firstIndex;
    // With a first index of 20, server slot 23 is page slot 3, while 19 lies before the page and
    // is logged.
    if (slot >= 0 && slot < int(m_items.size())) return slot;
    g_logger.logWithTraceback(Fw::LogError, "slot not found", operation);
    return -1;
}

void Container::onUpdateItem(int slot, const ItemPtr& item)
{
    slot = pageSlotOf(slot, __PRETTY_FUNCTION__);
    if (slot < 0) return;
    // Holds the replaced item, which the event passes on after the slot has been overwritten.
    const ItemPtr old = m_items[slot];
    m_items[slot] = item;
    if (item) item->setPosition(getSlotPosition(slot));
    callLuaField("onUpdateItem", slot, item, old);
}

void Container::onRemoveItem(int slot, const ItemPtr& lastItem)
{
    // on another page
    if (m_hasPages && slot - m_firstIndex >= int(m_items.size())) {
        // The removed item is not on this page: only the size changes, and no onRemoveItem is
        // raised.
        --m_size;
        callLuaField("onSizeChange", m_size);
        return;
    }
    slot = pageSlotOf(slot, __PRETTY_FUNCTION__);
    if (slot < 0) return;
    // Keeps the item alive past the erase for the event at the end.
    const ItemPtr removed = m_items[slot];
    m_items.erase(m_items.begin() + slot);
    // Take a full page of 20 in a container of 25: the erase leaves 19 items, onAddItem appends at
    // page slot 19 and raises the size to 26, and the two decrements bring it to 24.
    if (lastItem) {
        // the next page's first item moves up; the size it adds is no new item
        onAddItem(lastItem, m_firstIndex + m_capacity - 1);
        --m_size;
    }
    --m_size;
    updateItemsPositions();
    callLuaField("onSizeChange", m_size);
    callLuaField("onRemoveItem", slot, removed);
}

void Container::updateItemsPositions()
{
    for (size_t slot = 0; slot < m_items.size(); ++slot)
        if (m_items[slot]) m_items[slot]->setPosition(getSlotPosition(int(slot)));
}
