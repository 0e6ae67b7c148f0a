#pragma once

#include "foundation/stdext/types.h"

// On a fault nothing handles (bad memory access, stack overflow, arithmetic fault, illegal
// instruction, trap, abort) the process writes a report with its stack to "crashreport.log" in the
// current directory, logs it, tells the user when a display exists, and then dies of the signal as
// it would have without the handler. Called once, first thing in the application's init; every
// thread the program starts afterwards gets the handler's stack of its own by calling
// stdext::enter_new_thread first.
void installCrashHandler();

// The report's name of an exception code; "Unknown exception" for a code it does not name.
const char* crashExceptionName(uint32 code);
