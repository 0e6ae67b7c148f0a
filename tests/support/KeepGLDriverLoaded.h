#pragma once

#include <dlfcn.h>

// For the tests that start and stop the video more than once: the GL driver leaks a little when
// it loads, and the leak check can name the driver in its suppressions only while its code is
// still mapped. Held here for the whole process, the driver stays loaded when the video stops, so
// the fast unwinding is enough (a full one deadlocks in the unwinder when llvmpipe compiles).
// Included by one file per test executable.
namespace
{
const bool glDriverKept = [] {
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();
} // namespace
