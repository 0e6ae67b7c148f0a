#pragma once

#include <dlfcn.h>

// For the tests that start and stop the video: the GL driver stays loaded until
// the process exits, so what it allocated when it loaded is still named by its module for the leak
// suppressions. A full unwind of every allocation would name it as well, but deadlocks in the
// unwinder once the driver's shader compiler has registered new code. Included by the files that
// stop the video; it holds the driver for their whole executable (a second dlopen changes nothing).
namespace
{

[[maybe_unused]] const bool glDriverPinned = [] {
    for (const char* library : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
    return true;
}();

} // namespace
