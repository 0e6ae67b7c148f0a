#pragma once

#include "foundation/ResourceManager.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// What fuzz targets over files share.
namespace fuzzsupport
{

// a broken invariant stops the run as a crash does
inline void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// The resources over a fresh scratch directory, both the write directory and the search path, so
// that what a run writes it reads back; in memory where the system offers it, and removed at exit.
inline void mountScratchDirectory()
{
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    static std::string dir = (base / "qrv-fuzz-XXXXXX").string();
    check(::mkdtemp(dir.data()) != nullptr);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    g_resources.init(nullptr);
    check(g_resources.setWriteDir(dir) && g_resources.addSearchPath(dir));
}

} // namespace fuzzsupport
