#pragma once

#include <physfs.h>

#include <string>

// The virtual file system's text for its last failure on this thread, empty when there was
// none. Taking it clears it, so a later failure never reports an older one's text.
inline std::string takeFileSystemError()
{
    const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    if (code == PHYSFS_ERR_OK) return {};
    return PHYSFS_getErrorByCode(code);
}
