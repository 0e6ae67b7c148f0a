#include "foundation/stdext/filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace stdext
{

std::string current_directory()
{
    // the buffer doubles until the path fits: there is no fixed upper bound on its length
    std::vector<char> buffer(256);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() >= (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
    std::string dir(buffer.data());
    if (!dir.ends_with('/')) dir += '/';
    return dir;
}

int64 file_modification_time(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return static_cast<int64>(info.st_mtime);
}

} // namespace stdext
