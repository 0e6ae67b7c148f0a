#include "game/world/WorldFile.h"

#include "foundation/ResourceManager.h"

namespace worldfile
{

FileStreamPtr create(const std::string& fileName)
{
    // the file system writes no file into a directory it has not made
    if (const std::size_t slash = fileName.find_last_of('/'); slash != std::string::npos && slash > 0)
        g_resources.makeDir(fileName.substr(0, slash));
    return g_resources.createFile(fileName);
}

} // namespace worldfile
