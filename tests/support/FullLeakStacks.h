#pragma once

// For the tests that start the video: the GL driver leaks a little when it loads, and it is
// unloaded again when the video stops. Only a full unwind then still shows the library frames that
// the leak suppressions name. Included by one file per test executable.
extern "C" const char* __lsan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
