#pragma once

namespace stdext
{

// Every thread the program starts calls this first, before its own work. What a new thread needs
// (the crash report's signal stack of its own) is installed by the layer that provides it.
void enter_new_thread();
void set_new_thread_hook(void (*hook)());

} // namespace stdext
