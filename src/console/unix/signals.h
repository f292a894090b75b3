// Async-signal-safe: the signal handlers live here; they set sig_atomic_t
// flags or give the terminal back, nothing else.
//
// Every signal disposition of the program is set in one table, in one
// function: the break (SIGINT) only raises a flag; SIGWINCH and SIGCONT
// raise flags the console takes at its next operation; SIGTSTP, SIGTTIN
// and SIGTTOU give the terminal back and stop; every other signal whose
// default action ends the process gives the terminal back and then ends
// it as the signal would; SIGPIPE and SIGXFSZ are ignored, so that a write
// past them is an ordinary write error. A signal the caller ignored stays
// ignored, SIGINT included.
#pragma once

#include <csignal>

namespace console {

struct SignalFlags {
    volatile std::sig_atomic_t break_pending = 0;
    volatile std::sig_atomic_t resize_pending = 0;
    volatile std::sig_atomic_t resumed = 0;
};
extern SignalFlags signal_flags;

// At start: every disposition of the table, each with one call.
void set_signal_dispositions();
// console.h's break_requested, take_break and ignore_further_breaks are
// defined in signals.cpp: the break flag is read there only.
// Runs in a fatal signal's handler after the terminal is back (async-
// signal-safe work only).
void set_fatal_hook(void (*hook)());
bool signal_needs_attention();

}  // namespace console
