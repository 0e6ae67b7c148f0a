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

// The game's script names over a scratch directory, with the generator's small file as the
// assets of client version 860: what the benchmarks of the world and its records start from.
inline void startGameOverSmallDat()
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
