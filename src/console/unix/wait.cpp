/*
 * Blocks the attention signals, checks for one already noted, then has ppoll restore the caller's
 * mask atomically for the sleep, so a signal landing between check and sleep still interrupts it.
 */
#include "console/unix/wait.h"

#include <cerrno>
#include <csignal>

#include <poll.h>

#include "console/unix/signals.h"

namespace console {
namespace {

sigset_t attention_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGTTIN);
    sigaddset(&set, SIGTTOU);
    return set;
}

}  // namespace

WaitResult wait_for(int fd, const timespec* timeout, short events) {
    const sigset_t attention = attention_set();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &attention, &previous);
    if (signal_needs_attention()) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        return WaitResult::interrupted;
    }
    // With fd -1 no descriptor is watched, and only the timeout or a signal ends the sleep.
    pollfd watched{fd, events, 0};
    const int result = ::ppoll(fd >= 0 ? &watched : nullptr, fd >= 0 ? 1 : 0, timeout, &previous);
    // Kept because the sigprocmask call below may overwrite errno before the EINTR test.
    const int saved_errno = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (result > 0) return WaitResult::ready;
    if (result == 0) return WaitResult::timeout;
    if (saved_errno == EINTR) return WaitResult::interrupted;
    return WaitResult::ready;  // let the read report the trouble
}

}  // namespace console
