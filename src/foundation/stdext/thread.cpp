/*
 * Runs one process-wide atomic hook, null until set, in whichever thread calls enter_new_thread.
 */
#include "foundation/stdext/thread.h"

#include <atomic>

namespace stdext
{

namespace
{
std::atomic<void (*)()> s_newThreadHook{nullptr};
}

void enter_new_thread()
{
    if (void (*hook)() = s_newThreadHook.load()) hook();
}

void set_new_thread_hook(void (*hook)())
{
    s_newThreadHook = hook;
}

} // namespace stdext
