// The console's one blocking wait: for a descriptor, a timeout or a signal
// that needs attention, whichever comes first.
#pragma once

#include <ctime>

#include <poll.h>

#include "console/wait_result.h"

namespace console {

// Waits for `fd` (or for nothing, fd -1) to become readable (or, with
// `events` POLLOUT, writable), for at most
// `timeout` (nullptr: no limit), without missing a signal that arrives
// just before the wait: ready, timeout, or interrupted by a signal that
// needs attention.
WaitResult wait_for(int fd, const timespec* timeout, short events = POLLIN);

}  // namespace console
