#pragma once

#include "foundation/ResourceManager.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench
{

// The resources over a fresh scratch directory, both the write directory and the search path,
// for the files a benchmark writes and reads back.
inline void mountScratchDirectory()
{
    std::string dir = (std::filesystem::temp_directory_path() / "qrv-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    g_resources.init(nullptr);
    if (!g_resources.setWriteDir(dir) || !g_resources.addSearchPath(dir)) std::abort();
}

} // namespace bench
