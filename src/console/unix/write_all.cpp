// Async-signal-safe: write(2) and poll(2) on the caller's bytes only.
#include "console/unix/write_all.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace console {

bool write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t put = ::write(fd, bytes, length);
        if (put > 0) {
            // With 10 bytes asked and 4 taken, the next round writes 6 from bytes + 4.
            bytes += put;
            length -= static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno == EAGAIN) {
            // The poll's result is not needed: ready or timed out, the loop tries write again.
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, 100);
        } else {
            // A return of 0 sets no errno, so one is supplied.
            if (put == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

}  // namespace console
