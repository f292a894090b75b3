#include "console/signals.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace console {

SignalFlags signal_flags;

namespace {

char restore_bytes[64];
volatile std::sig_atomic_t restore_length = 0;
volatile std::sig_atomic_t restore_fd = 1;
termios found_modes{};
bool have_found_modes = false;
volatile std::sig_atomic_t modes_changed = 0;
KeyboardMode current_mode = KeyboardMode::as_found;
void (*fatal_hook)() = nullptr;

void on_break(int) { signal_flags.break_pending = 1; }
void on_resize(int) { signal_flags.resize_pending = 1; }
void on_continue(int) { signal_flags.resumed = 1; }

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

void raise_default(int signal_number) {
    static_cast<void>(signal(signal_number, SIG_DFL));
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    static_cast<void>(raise(signal_number));
}

void on_fatal(int signal_number) {
    give_terminal_back();
    if (fatal_hook != nullptr) fatal_hook();
    raise_default(signal_number);
}

void on_stop(int signal_number) {
    const int saved_errno = errno;
    give_terminal_back();
    raise_default(signal_number);
    // Continued: the console takes the screen again at its next operation.
    install(SIGTSTP, on_stop, SA_RESTART);
    signal_flags.resumed = 1;
    errno = saved_errno;
}

sigset_t attention_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGTSTP);
    return set;
}

}  // namespace

void install_signal_handlers() {
    install(SIGINT, on_break, 0);  // no SA_RESTART: blocked calls return EINTR
    install(SIGWINCH, on_resize, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGTSTP, on_stop, SA_RESTART);
    for (const int fatal : {SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction previous {};
        sigaction(fatal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;  // e.g. under nohup
        install(fatal, on_fatal, 0);
    }
}

void set_restore_bytes(std::string_view bytes) {
    if (bytes.size() > sizeof restore_bytes) bytes = bytes.substr(0, sizeof restore_bytes);
    restore_length = 0;
    if (!bytes.empty()) std::memcpy(restore_bytes, bytes.data(), bytes.size());
    restore_length = static_cast<std::sig_atomic_t>(bytes.size());
}

void set_restore_descriptor(int fd) { restore_fd = fd; }

void remember_keyboard_modes() {
    have_found_modes = ::isatty(0) == 1 && ::tcgetattr(0, &found_modes) == 0;
}

void set_keyboard_mode(KeyboardMode mode) {
    current_mode = mode;
    if (!have_found_modes) return;
    termios modes = found_modes;
    if (mode == KeyboardMode::no_echo) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    } else if (mode == KeyboardMode::raw) {
        // Ctrl-C, Ctrl-Z and Enter reach us as keys; output stays cooked.
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
    }
    modes_changed = mode != KeyboardMode::as_found;
    ::tcsetattr(0, TCSANOW, &modes);
}

KeyboardMode keyboard_mode() { return current_mode; }

void give_terminal_back() {
    const std::sig_atomic_t length = restore_length;
    if (length > 0 && restore_fd >= 0) write_all(restore_fd, restore_bytes, static_cast<std::size_t>(length));
    if (have_found_modes && modes_changed) {
        ::tcsetattr(0, TCSANOW, &found_modes);
        modes_changed = 0;
    }
}

void set_fatal_hook(void (*hook)()) { fatal_hook = hook; }

bool signal_needs_attention() {
    return signal_flags.break_pending || signal_flags.resize_pending || signal_flags.resumed;
}

Wake wait_for(int fd, const timespec* timeout) {
    const sigset_t attention = attention_set();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &attention, &previous);
    if (signal_needs_attention()) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        return Wake::signal;
    }
    pollfd watched{fd, POLLIN, 0};
    const int result = ::ppoll(fd >= 0 ? &watched : nullptr, fd >= 0 ? 1 : 0, timeout, &previous);
    const int saved_errno = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (result > 0) return Wake::ready;
    if (result == 0) return Wake::timeout;
    if (saved_errno == EINTR) return Wake::signal;
    return Wake::ready;  // let the read report the trouble
}

void write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t put = ::write(fd, bytes, length);
        if (put > 0) {
            bytes += put;
            length -= static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno == EAGAIN) {
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, 100);
        } else {
            return;
        }
    }
}

}  // namespace console
