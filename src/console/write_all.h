// Async-signal-safe: the one way the console writes bytes, also from a
// fatal signal's handler (write(2) and poll(2) only, nothing allocated).
#pragma once

#include <cstddef>

namespace console {

// Writes all `length` bytes to `fd`: a partial write is continued, EINTR
// retried, a full non-blocking descriptor waited for. Gives up silently on
// any other error: the console's text has nowhere else to go.
void write_all(int fd, const char* bytes, std::size_t length);

}  // namespace console
