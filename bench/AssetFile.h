#pragma once

#include "ScratchResources.h"
#include "foundation/ResourceManager.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"

#include <cstdlib>
#include <string>

// What the asset benchmarks load: one file in a scratch directory that is the resources' write
// directory and search path, over the script engine and empty lists of g_things.
namespace bench
{

inline void setUpAssetFile(const std::string& name, const std::string& bytes)
{
    mountScratchDirectory();
    g_lua.init();
    g_things.init();
    if (!g_resources.writeFileContents(name, bytes)) std::abort();
}

} // namespace bench
