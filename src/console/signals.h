// Signals and the terminal's modes. SIGINT only raises the break flag;
// SIGWINCH and SIGCONT raise flags the console takes at its next
// operation; SIGTSTP, SIGTTIN and SIGTTOU give the terminal back and stop;
// every other signal whose default action ends the process gives the
// terminal back and then ends it as the signal would. A signal the caller
// ignored stays ignored, SIGINT included. Giving back uses async-signal-safe calls
// only. Nothing here changes the terminal's modes from the background,
// where that would stop the process (SIGTTOU).
#pragma once

#include <csignal>
#include <ctime>
#include <string_view>

#include <poll.h>
#include <termios.h>

namespace console {

struct SignalFlags {
    volatile std::sig_atomic_t break_pending = 0;
    volatile std::sig_atomic_t resize_pending = 0;
    volatile std::sig_atomic_t resumed = 0;
};
extern SignalFlags signal_flags;

void install_signal_handlers();

// What of the terminal the screen is on is taken, so that giving back
// undoes just that: the cursor hidden, the alternate screen entered. Noted
// before the bytes that take it are written.
void note_cursor_hidden();
void note_cursor_shown();  // after the bytes that show it again
void note_alternate_screen();
// A terminal without an alternate screen drawn on in place, rows 1 to
// `bottom`: giving back puts the cursor on a fresh line below them.
void note_drawn_in_place(int bottom);
// The final screen stands and the cursor is placed below it already.
void note_in_place_left();
bool cursor_hidden_by_us();
// The descriptor all of that went to: standard output unless the
// console's text was sent elsewhere (-1: nowhere).
void set_restore_descriptor(int fd);

// Keyboard modes of the terminal keys are read from (fd -1: none).
enum class KeyboardMode { as_found, no_echo, raw };
void remember_keyboard_modes(int fd);  // at start
// Applied at once in the foreground; from the background only the return
// to the modes as found is applied, anything else waits for the next call.
void set_keyboard_mode(KeyboardMode mode);
KeyboardMode keyboard_mode();

// True unless `fd` is a terminal whose foreground we are not in: another
// process group has it, or it is no controlling terminal of ours.
bool in_foreground(int fd);

// Undoes what is taken (cursor, alternate screen, attributes) and restores
// the modes as found; async-signal-safe.
void give_terminal_back();
// Runs in a fatal signal's handler after the terminal is back (async-
// signal-safe work only).
void set_fatal_hook(void (*hook)());

// Waits for `fd` (or for nothing, fd -1) to become readable (or, with
// `events` POLLOUT, writable), for at most `timeout` (nullptr: no limit),
// without missing a signal that arrives just before the wait.
enum class Wake { ready, timeout, signal };
Wake wait_for(int fd, const timespec* timeout, short events = POLLIN);
bool signal_needs_attention();

// write(2) until done; EINTR and partial writes retried; async-signal-safe.
// False when a write failed (the rest is not written).
bool write_all(int fd, const char* bytes, std::size_t length);

}  // namespace console
