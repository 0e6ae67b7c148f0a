#pragma once

#include "api/framework/FrameworkApi.h"
#include "api/game/GameApi.h"
#include "foundation/ResourceManager.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/Seeds.h"

// The script engine with the game's classes and the generator's small thing file at 860, over
// resources already mounted; what benchmarks and fuzz targets over the world model start from.
// False when the file could not be written or read.
inline bool loadSmallGame()
{
    g_lua.init();
    registerFrameworkApi();
    registerGameApi();
    g_things.init();
    g_versions.setClientVersion(860);
    return g_resources.writeFileContents("/small.dat",
                                         fixturegen::datFile(fixturegen::smallDat(), fixturegen::Layout::of(860))) &&
           g_things.loadDat("/small.dat");
}
