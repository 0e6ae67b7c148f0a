#pragma once

#include "ScratchResources.h"
#include "api/framework/FrameworkApi.h"
#include "api/game/GameApi.h"
#include "foundation/ResourceManager.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/Seeds.h"

#include <cstdlib>
#include <string>

namespace bench
{

// the small file's ground, wall and coins
enum SmallItem { GroundId = 100, WallId = 101, CoinsId = 102 };

// The script engine with the game's classes and the small file's thing types at 860.
inline void setUpSmallGame()
{
    mountScratchDirectory();
    g_lua.init();
    registerFrameworkApi();
    registerGameApi();
    g_things.init();
    g_versions.setClientVersion(860);
    const std::string file = fixturegen::datFile(fixturegen::smallDat(), fixturegen::Layout::of(860));
    if (!g_resources.writeFileContents("/bench.dat", file) || !g_things.loadDat("/bench.dat")) std::abort();
}

} // namespace bench
