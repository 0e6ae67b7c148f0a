#include "foundation/stdext/packed_any.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>

namespace stdext
{

namespace
{

// The holders of every packed value, addressed by handle - 1. Unlike a shared object's count,
// this table is shared by all values, and values may be built on the async worker too, so it is
// locked; a holder itself is touched only by its owner. A free slot keeps the next free handle.
struct HolderTable {
    struct Slot {
        any::placeholder* content;
        uint32 nextFree;
    };

    std::mutex mutex;
    Slot* slots = nullptr;
    uint32 capacity = 0;
    uint32 used = 0;
    uint32 firstFree = 0;
};

// Never destroyed: packed values with static storage may outlive any destructor of ours. What is
// left at exit stays reachable through it.
static_assert(std::is_trivially_destructible_v<HolderTable>);
constinit HolderTable g_holders;

void grow_table()
{
    constexpr uint32 maxSlots = std::numeric_limits<uint32>::max() - 1;
    if (g_holders.capacity == maxSlots) throw_exception("too many packed values");
    uint32 capacity =
        g_holders.capacity == 0 ? 64 : static_cast<uint32>(std::min<uint64>(g_holders.capacity * uint64(2), maxSlots));
    auto* slots = new HolderTable::Slot[capacity];
    std::copy(g_holders.slots, g_holders.slots + g_holders.used, slots);
    delete[] g_holders.slots;
    g_holders.slots = slots;
    g_holders.capacity = capacity;
}

} // namespace

uint32 packed_any::adopt(placeholder* content)
{
    std::unique_ptr<placeholder> owned(content);
    std::lock_guard lock(g_holders.mutex);
    uint32 handle = g_holders.firstFree;
    if (handle) {
        g_holders.firstFree = g_holders.slots[handle - 1].nextFree;
    } else {
        if (g_holders.used == g_holders.capacity) grow_table();
        handle = ++g_holders.used;
    }
    g_holders.slots[handle - 1] = {owned.release(), 0};
    return handle;
}

const any::placeholder* packed_any::holder_at(uint32 handle)
{
    std::lock_guard lock(g_holders.mutex);
    return g_holders.slots[handle - 1].content;
}

void packed_any::discard(uint32 handle)
{
    placeholder* content;
    {
        std::lock_guard lock(g_holders.mutex);
        HolderTable::Slot& slot = g_holders.slots[handle - 1];
        content = slot.content;
        slot = {nullptr, g_holders.firstFree};
        g_holders.firstFree = handle;
    }
    // outside the lock: a held value may own packed values of its own
    delete content;
}

} // namespace stdext
