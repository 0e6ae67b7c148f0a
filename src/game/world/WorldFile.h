#pragma once

#include "foundation/FileStream.h"

#include <string>

// What the world's files (map, map cache, spawns, houses) share in writing.
namespace worldfile
{

// A new file under the name in the write directory, the directories of the name made first; a
// name that climbs out of the write directory is refused with the resource manager's error.
FileStreamPtr create(const std::string& fileName);

} // namespace worldfile
