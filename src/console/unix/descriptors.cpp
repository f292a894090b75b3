// The standard descriptors as the program found them: closed ones get a
// stand-in, and which of them are terminals or the same file.
#include "console/unix/descriptors.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console_state.h"
#include "file_basics/self_fd_path.h"

namespace console {
namespace {

// An empty read-only file of our own: writes to it fail, reads end at
// once, and its identity tells a name of the closed descriptor
// (/dev/stdin) from every real file, /dev/null included.
int open_stand_in() {
    const int memory = ::memfd_create("closed standard descriptor", MFD_CLOEXEC);
    if (memory >= 0) {
        const int read_only = ::open(file_basics::self_fd_path(memory).c_str(), O_RDONLY);
        ::close(memory);
        if (read_only >= 0) return read_only;
    }
    return ::open("/dev/null", O_RDONLY);
}

// One call for the three: poll marks a descriptor that is not open.
bool is_closed(const pollfd (&asked)[3], bool polled, int fd) {
    if (polled) return (asked[fd].revents & POLLNVAL) != 0;
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

void guard_standard_descriptors() {
    pollfd asked[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const bool polled = ::poll(asked, 3, 0) >= 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (!is_closed(asked, polled, fd)) continue;
        console_state.closed_at_start[fd] = true;
        const int opened = open_stand_in();
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool takes_escapes(int fd) {
    const std::string& term = console_state.term;
    // The standard descriptors were asked once at start.
    const bool terminal = fd >= 0 && fd <= 2 ? console_state.is_terminal[fd] : ::isatty(fd) == 1;
    return terminal && !term.empty() && term != "dumb";
}

bool same_terminal(int a, int b) {
    struct stat first {};
    struct stat second {};
    if (::isatty(a) != 1 || ::isatty(b) != 1) return false;
    if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) return false;
    return first.st_rdev == second.st_rdev;
}

}  // namespace console
