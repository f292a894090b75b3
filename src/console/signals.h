// Signals and the terminal's modes. SIGINT only raises the break flag;
// SIGWINCH and SIGCONT raise flags the console takes at its next
// operation; SIGTSTP gives the terminal back and stops; SIGTERM, SIGHUP
// and SIGQUIT give the terminal back and end the process as the signal
// would. Giving back uses async-signal-safe calls only.
#pragma once

#include <csignal>
#include <ctime>
#include <string_view>

#include <termios.h>

namespace console {

struct SignalFlags {
    volatile std::sig_atomic_t break_pending = 0;
    volatile std::sig_atomic_t resize_pending = 0;
    volatile std::sig_atomic_t resumed = 0;
};
extern SignalFlags signal_flags;

void install_signal_handlers();

// The bytes that give the terminal back (cursor visible, attributes reset,
// main screen); written by give_terminal_back and by the handlers.
void set_restore_bytes(std::string_view bytes);
// The descriptor they go to: standard output unless the console's text
// was sent elsewhere.
void set_restore_descriptor(int fd);

// Keyboard modes on standard input when it is a terminal.
enum class KeyboardMode { as_found, no_echo, raw };
void remember_keyboard_modes();  // at start
void set_keyboard_mode(KeyboardMode mode);
KeyboardMode keyboard_mode();

// Restore bytes and the modes as found; async-signal-safe.
void give_terminal_back();
// Runs in a fatal signal's handler after the terminal is back (async-
// signal-safe work only).
void set_fatal_hook(void (*hook)());

// Waits for `fd` (or for nothing, fd -1) to become readable, for at most
// `timeout` (nullptr: no limit), without missing a signal that arrives
// just before the wait.
enum class Wake { ready, timeout, signal };
Wake wait_for(int fd, const timespec* timeout);
bool signal_needs_attention();

// write(2) until done; EINTR and partial writes retried; async-signal-safe.
void write_all(int fd, const char* bytes, std::size_t length);

}  // namespace console
