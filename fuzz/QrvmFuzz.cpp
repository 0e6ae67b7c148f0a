// Map caches as scripts hand them over, over the small file's items: any bytes load or fail with
// one logged error, keeping the tiles read before it. What loaded saves into the write directory
// and loads back to the same tiles and items.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "GameFuzzing.h"
#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "support/MapContents.h"

namespace
{

using fuzzsupport::check;

void setUp()
{
    // the errors of bad files are expected by the thousand
    std::cout.rdbuf(nullptr);
    fuzzsupport::setUpSmallGame();
    g_map.init();
}

// the tiles' items; the cache keeps no flags
std::vector<std::string> tiles()
{
    return mapContents(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;

    check(g_resources.writeFileContents("/fuzz.qrvm", std::string(reinterpret_cast<const char*>(data), size)));
    // the squares the tiles show there would pile up run after run
    g_minimap.clean();
    g_map.clean();
    g_map.loadQrvm("/fuzz.qrvm");
    const std::vector<std::string> loaded = tiles();

    g_map.saveQrvm("/saved.qrvm");
    g_map.clean();
    check(g_map.loadQrvm("/saved.qrvm"));
    check(tiles() == loaded);
    return 0;
}
