// Item nodes of the map file as a map hands them over, from the node type on: any bytes are read
// or fail with one logged error, keeping what was read. What was read writes an item node that
// reads back as the same item: written again, it gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SmallDatFuzzing.h"
#include "support/ItemNodes.h"
#include "tools/fixturegen/Seeds.h"

namespace
{

using fuzzsupport::check;

// the small file's items, and an item type for each
void setUp()
{
    fuzzsupport::startThings();
    fuzzsupport::useSmallDat(860);
    for (int i = 0; i < 3; ++i) {
        ItemTypePtr type(new ItemType);
        type->setServerId(uint16(fixturegen::ItemNodeServerIds + i));
        type->setClientId(uint16(100 + i));
        g_things.addItemType(type);
        g_things.addReverseItemType(type);
    }
}

// the node's item, null when the node is no item node
ItemPtr read(const std::string& node)
{
    try {
        return itemnodes::read(node);
    } catch (const stdext::exception&) {
        // cut off by the end of the input, or too short for its server id
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;

    // the input is the node after its start byte
    const ItemPtr item = read("\xFE" + std::string(reinterpret_cast<const char*>(data), size));
    if (!item) return 0;
    const std::string written = itemnodes::write(item);
    const ItemPtr again = read(written);
    check(again != nullptr);
    check(again->getServerId() == item->getServerId() && again->getId() == item->getId());
    check(itemnodes::write(again) == written);
    return 0;
}
