// Async-signal-safe: the handlers set flags, give the terminal back
// (terminal.cpp) and re-raise; sigaction(2), sigprocmask(2), raise(3) only.
#include "console/unix/signals.h"

#include <cerrno>
#include <span>

#include "console/console.h"
#include "console/unix/terminal.h"

namespace console {

SignalFlags signal_flags;

namespace {

void (*fatal_hook)() = nullptr;
// What each fatal signal did before us (a sanitizer's handler, or the
// default); it gets the signal once the terminal is back.
struct sigaction previous_action[NSIG];

void on_break(int) { signal_flags.break_pending = 1; }
void on_resize(int) { signal_flags.resize_pending = 1; }
void on_continue(int) { signal_flags.resumed = 1; }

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

void on_stop(int signal_number);

// How a signal is disposed of at start. A caught signal keeps an inherited
// ignore: what the caller ignored (trap '' INT, a script's background job,
// nohup) it meant to spare the run from, SIGINT included.
struct Disposition {
    int first, last;       // a range of signals: the real-time ones are one entry
    void (*handler)(int);  // nullptr: ignored
    int flags;
    bool block_all;  // the handler runs with every signal blocked
};

// On the way out: the break is ignored once taken (ignore_further_breaks);
// a stop gives the terminal back, stops by the default action and is
// caught again when continued; a fatal signal gives the terminal back, is
// handed to what handled it before us, and ends the process as by
// default if that returned; SIGPIPE and SIGXFSZ stay ignored.
void set_one(const Disposition& entry, int signal_number) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (entry.block_all) sigfillset(&action.sa_mask);  // one ending at a time
    action.sa_handler = entry.handler != nullptr ? entry.handler : SIG_IGN;
    action.sa_flags = entry.flags;
    struct sigaction previous {};
    if (sigaction(signal_number, &action, &previous) != 0) return;
    if (entry.handler == nullptr) return;
    if (previous.sa_handler == SIG_IGN) {
        // Ignored when we were started: stays so. Still blocked, so one
        // that arrived meanwhile is discarded by the ignore.
        sigaction(signal_number, &previous, nullptr);
        return;
    }
    previous_action[signal_number] = previous;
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

// Sets `table` with every signal blocked: a signal cannot meet a handler
// that is about to be taken back for an inherited ignore.
void set_table(std::span<const Disposition> table) {
    sigset_t everything, previous_mask;
    sigfillset(&everything);
    sigprocmask(SIG_BLOCK, &everything, &previous_mask);
    for (const Disposition& entry : table) {
        for (int signal_number = entry.first; signal_number <= entry.last; ++signal_number) {
            set_one(entry, signal_number);
        }
    }
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
}

volatile std::sig_atomic_t give_back_caught = 0;

}  // namespace

void set_signal_dispositions() {
    const Disposition table[] = {
        // No SA_RESTART for the break: blocked calls return EINTR.
        {SIGINT, SIGINT, on_break, 0, false},
        // The product is the output file: a reader of our messages that goes
        // away must not end the copy, and an output pipe whose reader goes
        // away is an ordinary write error with a message, not a silent death.
        {SIGPIPE, SIGPIPE, nullptr, 0, false},
        // A file-size limit makes the write that crosses it fail with EFBIG,
        // an ordinary write error, rather than end the run without a word.
        {SIGXFSZ, SIGXFSZ, nullptr, 0, false},
    };
    set_table(table);
}

void catch_fatal_signals() {
    if (give_back_caught) return;
    give_back_caught = 1;
    // Every signal whose default action ends the process is in the table
    // but SIGKILL, which cannot be caught.
    const Disposition table[] = {
        {SIGWINCH, SIGWINCH, on_resize, SA_RESTART, false},
        {SIGCONT, SIGCONT, on_continue, SA_RESTART, false},
        // A stop from the terminal, or sent by hand: the terminal is given
        // back first.
        {SIGTSTP, SIGTSTP, on_stop, SA_RESTART, false},
        {SIGTTIN, SIGTTIN, on_stop, SA_RESTART, false},
        {SIGTTOU, SIGTTOU, on_stop, SA_RESTART, false},
        {SIGHUP, SIGHUP, on_fatal, 0, true},
        {SIGQUIT, SIGQUIT, on_fatal, 0, true},
        {SIGILL, SIGILL, on_fatal, 0, true},
        {SIGTRAP, SIGTRAP, on_fatal, 0, true},
        {SIGABRT, SIGABRT, on_fatal, 0, true},
        {SIGBUS, SIGBUS, on_fatal, 0, true},
        {SIGFPE, SIGFPE, on_fatal, 0, true},
        {SIGUSR1, SIGUSR1, on_fatal, 0, true},
        {SIGSEGV, SIGSEGV, on_fatal, 0, true},
        {SIGUSR2, SIGUSR2, on_fatal, 0, true},
        {SIGALRM, SIGALRM, on_fatal, 0, true},
        {SIGTERM, SIGTERM, on_fatal, 0, true},
        {SIGXCPU, SIGXCPU, on_fatal, 0, true},
        {SIGVTALRM, SIGVTALRM, on_fatal, 0, true},
        {SIGPROF, SIGPROF, on_fatal, 0, true},
        {SIGIO, SIGIO, on_fatal, 0, true},
        {SIGSYS, SIGSYS, on_fatal, 0, true},
#ifdef SIGSTKFLT
        {SIGSTKFLT, SIGSTKFLT, on_fatal, 0, true},
#endif
#ifdef SIGPWR
        {SIGPWR, SIGPWR, on_fatal, 0, true},
#endif
        {SIGRTMIN, SIGRTMAX, on_fatal, 0, true},
    };
    set_table(table);
}

void ignore_further_breaks() {
    struct sigaction ignore {};
    sigemptyset(&ignore.sa_mask);
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, nullptr);
}

void set_fatal_hook(void (*hook)()) { fatal_hook = hook; }

bool break_requested() { return signal_flags.break_pending != 0; }

bool take_break() {
    const bool pending = break_requested();
    signal_flags.break_pending = 0;
    return pending;
}

bool signal_needs_attention() { return break_requested() || signal_flags.resize_pending || signal_flags.resumed; }

}  // namespace console
