// Async-signal-safe: the one way the console writes bytes, also from a
// fatal signal's handler (write(2) and poll(2) only, nothing allocated).
#pragma once

#include <cstddef>

namespace console {

// Writes all `length` bytes to `fd`: a partial write is continued, EINTR
// retried, a full non-blocking descriptor waited for. Gives up on any other
// error and returns false, errno set: a prompt that could not be written is
// waited on by nobody, and the caller decides whether the failure is told.
bool write_all(int fd, const char* bytes, std::size_t length);

}  // namespace console
