#pragma once

#include "foundation/ResourceManager.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// What the asset benchmarks load: one file in a scratch directory that is the resources' write
// directory and search path, over the script engine and empty lists of g_things.
namespace bench
{

inline void setUpAssetFile(const std::string& name, const std::string& bytes)
{
    std::string dir = (std::filesystem::temp_directory_path() / "qrv-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    g_resources.init(nullptr);
    if (!g_resources.setWriteDir(dir) || !g_resources.addSearchPath(dir)) std::abort();
    g_lua.init();
    g_things.init();
    if (!g_resources.writeFileContents(name, bytes)) std::abort();
}

} // namespace bench
