#pragma once

#include <string>

// The virtual file system's text for its last failure on this thread, empty when there was
// none. Taking it clears it, so a later failure never reports an older one's text.
std::string takeFileSystemError();
