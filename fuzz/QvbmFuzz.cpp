// Map files as scripts hand them over, over the small file's items: any bytes load or fail with
// one logged error, keeping what was read before it. What loaded saves into the write directory
// and loads back to the same tiles, items, zones, houses, towns and waypoints.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "GameFuzzing.h"
#include "game/world/HouseManager.h"
#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "game/world/TownManager.h"
#include "support/MapContents.h"
#include "tools/fixturegen/Seeds.h"

namespace
{

using fuzzsupport::check;

// the bits a tile keeps through the file: the zones and the house
constexpr uint32 KeptFlags =
    TileProtectionZone | TileNoPvpZone | TileNoLogoutZone | TilePvpZone | TileRefresh | TileHouse;

void setUp()
{
    // the errors of bad files are expected by the thousand
    std::cout.rdbuf(nullptr);
    fuzzsupport::setUpSmallGame();
    g_map.init();
    check(g_resources.writeFileContents("/items.qvb", fixturegen::mapFuzzQvb()));
    g_things.loadQvb("/items.qvb");
    check(g_things.isQvbLoaded() && g_things.getQvbMajorVersion() == fixturegen::MapFuzzQvbMajor);
}

void loadFresh(const std::string& fileName)
{
    // the squares the tiles show there would pile up run after run
    g_minimap.clean();
    g_map.clean();
    g_towns.init();
    g_map.loadQvbm(fileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;

    check(g_resources.writeFileContents("/fuzz.qvbm", std::string(reinterpret_cast<const char*>(data), size)));
    loadFresh("/fuzz.qvbm");
    const std::vector<std::string> loaded = mapContents(KeptFlags);

    g_map.saveQvbm("/saved.qvbm");
    loadFresh("/saved.qvbm");
    check(mapContents(KeptFlags) == loaded);
    return 0;
}
