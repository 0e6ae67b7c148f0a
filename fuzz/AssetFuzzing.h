#pragma once

#include "foundation/ResourceManager.h"
#include "script/LuaInterface.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// What the asset fuzz targets share: a scratch directory that is both the write directory and
// the search path, and the script engine that load events go to.
namespace assetfuzzing
{

inline void check(bool condition)
{
    if (!condition) __builtin_trap();
}

inline bool setUp()
{
    std::string dir = (std::filesystem::temp_directory_path() / "qrv-fuzz-XXXXXX").string();
    check(::mkdtemp(dir.data()) != nullptr);
    g_resources.init(nullptr);
    check(g_resources.setWriteDir(dir) && g_resources.addSearchPath(dir));
    g_lua.init();
    return true;
}

} // namespace assetfuzzing
