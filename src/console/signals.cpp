#include "console/signals.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace console {

SignalFlags signal_flags;

namespace {

constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view leave_alternate = "\x1b[0m\x1b[?25h\x1b[?1049l";

volatile std::sig_atomic_t cursor_taken = 0;
volatile std::sig_atomic_t alternate_taken = 0;
volatile std::sig_atomic_t in_place_bottom = 0;  // rows drawn in place; 0: none
int keyboard_fd = -1;
volatile std::sig_atomic_t restore_fd = 1;  // where the text, and so the screen, goes
termios found_modes{};
bool have_found_modes = false;
volatile std::sig_atomic_t modes_changed = 0;
KeyboardMode current_mode = KeyboardMode::as_found;
void (*fatal_hook)() = nullptr;
// What each fatal signal did before us (a sanitizer's handler, or the
// default); it gets the signal once the terminal is back.
struct sigaction previous_action[NSIG];

// Every signal whose default action ends the process, but SIGKILL, which
// cannot be caught, SIGINT, which is the break, and SIGPIPE and SIGXFSZ,
// which the program ignores.
constexpr int fatal_signals[] = {
    SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
    SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void on_break(int) { signal_flags.break_pending = 1; }
void on_resize(int) { signal_flags.resize_pending = 1; }
void on_continue(int) { signal_flags.resumed = 1; }

void install(int signal_number, void (*handler)(int), int flags, const sigset_t& mask) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

void install(int signal_number, void (*handler)(int), int flags) {
    sigset_t mask;
    sigemptyset(&mask);
    install(signal_number, handler, flags, mask);
}

void unblock_and_raise(int signal_number) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    static_cast<void>(raise(signal_number));
}

void on_fatal(int signal_number) {
    give_terminal_back();
    if (fatal_hook != nullptr) fatal_hook();
    sigaction(signal_number, &previous_action[signal_number], nullptr);
    unblock_and_raise(signal_number);
    // A previous handler that returned: end as the signal's default does.
    static_cast<void>(signal(signal_number, SIG_DFL));
    unblock_and_raise(signal_number);
}

void on_stop(int signal_number) {
    const int saved_errno = errno;
    give_terminal_back();
    struct sigaction ours {};
    sigaction(signal_number, nullptr, &ours);
    static_cast<void>(signal(signal_number, SIG_DFL));
    unblock_and_raise(signal_number);
    // Continued: the console takes the screen again at its next operation.
    sigaction(signal_number, &ours, nullptr);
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
    sigaddset(&set, SIGTTIN);
    sigaddset(&set, SIGTTOU);
    return set;
}

// With SIGTTOU blocked the terminal lets even a background process undo
// its own changes, instead of stopping it.
sigset_t block_ttou() {
    sigset_t ttou, previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    return previous;
}

void restore_found_modes() {
    if (!have_found_modes || !modes_changed) return;
    const sigset_t previous = block_ttou();
    ::tcsetattr(keyboard_fd, TCSANOW, &found_modes);
    modes_changed = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// The dispositions the program sets besides the fatal signals' (which
// pass the signal on to what was there before, once the terminal is back).
struct Disposition {
    int signal_number;
    void (*handler)(int);
    int flags;
};
constexpr Disposition dispositions[] = {
    {SIGINT, on_break, 0},  // no SA_RESTART: blocked calls return EINTR
    {SIGWINCH, on_resize, SA_RESTART},
    {SIGCONT, on_continue, SA_RESTART},
    // A stop from the terminal or by hand: the terminal is given back first.
    {SIGTSTP, on_stop, SA_RESTART},
    {SIGTTIN, on_stop, SA_RESTART},
    {SIGTTOU, on_stop, SA_RESTART},
};

// Both kinds: what the caller ignored when it started us stays ignored (a
// script's `trap '' INT`, a background job of a script, nohup): a stray
// Ctrl-C must not end a run that was meant to be spared.
void install_one(int signal_number, void (*handler)(int), int flags, bool fatal) {
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN) return;
    if (!fatal) {
        install(signal_number, handler, flags);
        return;
    }
    previous_action[signal_number] = previous;
    // One ending at a time: a second signal waits until the first has
    // ended the process.
    sigset_t everything;
    sigfillset(&everything);
    install(signal_number, handler, flags, everything);
}

}  // namespace

void install_signal_handlers() {
    for (const Disposition& d : dispositions) install_one(d.signal_number, d.handler, d.flags, false);
    for (const int fatal : fatal_signals) install_one(fatal, on_fatal, 0, true);
    for (int realtime = SIGRTMIN; realtime <= SIGRTMAX; ++realtime) install_one(realtime, on_fatal, 0, true);
}

void set_restore_descriptor(int fd) { restore_fd = fd; }

void note_cursor_hidden() { cursor_taken = 1; }
void note_cursor_shown() { cursor_taken = 0; }
void note_alternate_screen() { alternate_taken = 1; }
void note_drawn_in_place(int bottom) { in_place_bottom = bottom; }
void note_in_place_left() { in_place_bottom = 0; }
bool cursor_hidden_by_us() { return cursor_taken != 0; }

void remember_keyboard_modes(int fd) {
    keyboard_fd = fd;
    have_found_modes = fd >= 0 && ::isatty(fd) == 1 && ::tcgetattr(fd, &found_modes) == 0;
}

bool in_foreground(int fd) {
    if (::isatty(fd) != 1) return true;
    // A terminal that is not our controlling one (setsid) has us in the
    // foreground of nothing.
    const pid_t owner = ::tcgetpgrp(fd);
    return owner == ::getpgrp();
}

void set_keyboard_mode(KeyboardMode mode) {
    current_mode = mode;
    if (!have_found_modes) return;
    if (mode == KeyboardMode::as_found) {
        restore_found_modes();
        return;
    }
    if (!in_foreground(keyboard_fd)) return;
    termios modes = found_modes;
    if (mode == KeyboardMode::no_echo) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    } else {
        // Ctrl-C, Ctrl-Z and Enter reach us as keys; output stays cooked.
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
    }
    modes_changed = 1;
    ::tcsetattr(keyboard_fd, TCSANOW, &modes);
}

KeyboardMode keyboard_mode() { return current_mode; }

void give_terminal_back() {
    const sigset_t previous = block_ttou();
    if (restore_fd >= 0 && alternate_taken) {
        write_all(restore_fd, leave_alternate.data(), leave_alternate.size());
    } else if (restore_fd >= 0 && in_place_bottom > 0) {
        // Below the drawing, on a line of its own: "\x1b[0m\x1b[?25h\x1b[R;1H\r\n".
        constexpr char head[] = "\x1b[0m\x1b[?25h\x1b[";
        char bytes[32];
        std::size_t used = 0;
        for (const char c : std::string_view(head, sizeof head - 1)) bytes[used++] = c;
        const int bottom = in_place_bottom;  // at most the screen's 25 rows
        if (bottom >= 10) bytes[used++] = static_cast<char>('0' + bottom / 10 % 10);
        bytes[used++] = static_cast<char>('0' + bottom % 10);
        for (const char c : {';', '1', 'H', '\r', '\n'}) bytes[used++] = c;
        write_all(restore_fd, bytes, used);
    } else if (restore_fd >= 0 && cursor_taken) {
        write_all(restore_fd, show_cursor.data(), show_cursor.size());
    }
    alternate_taken = 0;
    in_place_bottom = 0;
    cursor_taken = 0;
    restore_found_modes();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void set_fatal_hook(void (*hook)()) { fatal_hook = hook; }

bool signal_needs_attention() {
    return signal_flags.break_pending || signal_flags.resize_pending || signal_flags.resumed;
}

Wake wait_for(int fd, const timespec* timeout, short events) {
    const sigset_t attention = attention_set();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &attention, &previous);
    if (signal_needs_attention()) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        return Wake::signal;
    }
    pollfd watched{fd, events, 0};
    const int result = ::ppoll(fd >= 0 ? &watched : nullptr, fd >= 0 ? 1 : 0, timeout, &previous);
    const int saved_errno = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (result > 0) return Wake::ready;
    if (result == 0) return Wake::timeout;
    if (saved_errno == EINTR) return Wake::signal;
    return Wake::ready;  // let the read report the trouble
}

bool write_all(int fd, const char* bytes, std::size_t length) {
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
            return false;
        }
    }
    return true;
}

}  // namespace console
