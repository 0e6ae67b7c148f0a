#pragma once

#include "foundation/stdext/types.h"

#include <string>

// The few questions about the real file system that are asked outside the virtual one.
namespace stdext
{

// The process's current directory with a trailing "/"; empty when it cannot be read.
std::string current_directory();

// Last modification in seconds since 1970, the one file-time unit of the program; 0 when the
// file cannot be examined.
int64 file_modification_time(const std::string& path);

} // namespace stdext
