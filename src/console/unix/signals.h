// Async-signal-safe: the signal handlers live here; they set sig_atomic_t
// flags or give the terminal back, nothing else.
//
// Every signal disposition of the program is set here, in two tables.
// From the start: the break (SIGINT) only raises a flag; SIGPIPE and
// SIGXFSZ are ignored, so that a write past them is an ordinary write
// error. From the start too when the text is on a terminal (its screen
// may be taken at any moment), else once there is something to give back
// (the terminal, the owned screen's transcript, the program's own, such
// as reserved space): SIGWINCH and SIGCONT raise flags the console takes
// at its next operation; SIGTSTP, SIGTTIN and SIGTTOU give the terminal
// back and stop; every other signal whose default action ends the
// process gives the terminal back, runs the fatal hook and then ends it
// as the signal would. Before that, their default actions do the same,
// without the second table's fifty system calls, most of a short run's
// set-up.
// A signal the caller ignored stays ignored, SIGINT included.
#pragma once

#include <csignal>

namespace console {

struct SignalFlags {
    volatile std::sig_atomic_t break_pending = 0;
    volatile std::sig_atomic_t resize_pending = 0;
    volatile std::sig_atomic_t resumed = 0;
};
extern SignalFlags signal_flags;

// At start: the break and the two ignored signals, each with one call.
void set_signal_dispositions();
// console.h's catch_fatal_signals, the rest of the dispositions, once, is
// defined here too; the console calls it before it takes anything that a
// stop or a fatal signal must give back. Async-signal-safe.
// console.h's break_requested, take_break and ignore_further_breaks are
// defined in signals.cpp: the break flag is read there only.
// Runs in a fatal signal's handler after the terminal is back (async-
// signal-safe work only).
void set_fatal_hook(void (*hook)());
bool signal_needs_attention();

}  // namespace console
