// The houses file: any text updates or makes houses or fails with one logged error; what loaded
// saves into the write directory and reads back as the same houses.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "game/world/House.h"
#include "game/world/HouseManager.h"

namespace
{

std::set<uint32> houseIds()
{
    std::set<uint32> ids;
    for (const HousePtr& house : g_houses.getHouseList())
        ids.insert(house->getId());
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzzsupport::mountScratchDirectory(), true);
    (void)ready;

    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzsupport::check(g_resources.writeFileContents("houses.xml", text));
    g_houses.clear();
    g_houses.load("/houses.xml");
    const std::set<uint32> ids = houseIds();
    // one house an id, each named
    fuzzsupport::check(ids.size() == g_houses.getHouseList().size());
    for (const HousePtr& house : g_houses.getHouseList())
        fuzzsupport::check(!house->getName().empty());

    g_houses.save("saved/houses.xml");
    g_houses.clear();
    g_houses.load("/saved/houses.xml");
    fuzzsupport::check(houseIds() == ids);
    return 0;
}
