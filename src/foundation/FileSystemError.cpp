/*
 * Turns PhysFS's last error code into text; reading the code clears it.
 */
#include "foundation/FileSystemError.h"

#include <physfs.h>

std::string takeFileSystemError()
{
    const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    if (code == PHYSFS_ERR_OK) return {};
    return PHYSFS_getErrorByCode(code);
}
