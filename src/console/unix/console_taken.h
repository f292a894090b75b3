// The console record's signal-safe part on a Linux terminal (internal to
// src/console; console_state.h names it ConsoleState::Taken).
#pragma once

#include <csignal>

#include <termios.h>

namespace console {

// Async-signal-safe part: the stop and fatal signals' handlers read and
// write it when they give the terminal back (terminal.cpp), so it holds
// only sig_atomic_t flags and plain data. What the program has taken
// from the terminal: the cursor hidden, the alternate screen entered,
// the keyboard's modes changed, and the descriptors all that went to.
// It is noted before the bytes that take something, so that one
// give-back undoes just what was taken.
struct TakenTerminal {
    // Text, screen and transcript go here: standard output unless the
    // console's text was sent elsewhere (-1: nowhere).
    volatile std::sig_atomic_t text_fd = 1;
    volatile std::sig_atomic_t cursor_hidden = 0;
    volatile std::sig_atomic_t alternate = 0;
    // A terminal without an alternate screen drawn on in place, rows 1
    // to this: giving back puts the cursor on a line of its own below.
    volatile std::sig_atomic_t in_place_bottom = 0;
    volatile std::sig_atomic_t modes_changed = 0;
    int keyboard_fd = -1;  // the terminal keys come from, or -1
    termios found_modes{};
    bool have_found_modes = false;
};

}  // namespace console
