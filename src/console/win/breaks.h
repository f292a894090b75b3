// Ctrl-C and Ctrl-Break (internal to src/console): the console's control
// handler runs on a thread of the system's own, so it only raises the
// break flag and signals the break event; breaks.cpp, which also defines
// console.h's break_requested, take_break, ignore_further_breaks,
// wait_readable and wait_writable.
#pragma once

#include <windows.h>

namespace console {

// At start: the handler for Ctrl-C and Ctrl-Break. A Ctrl-C the caller
// disabled (a process group of its own) stays disabled: the system does
// not call the handler for it.
void start_breaks();
// Set while a break is pending: the console's waits wait for it too.
HANDLE break_event();
// The wait of a tone: `milliseconds`, or less when a break comes.
void wait_unless_break(DWORD milliseconds);

}  // namespace console
