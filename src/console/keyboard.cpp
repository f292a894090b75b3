// Read key: raw mode on a terminal, one byte from anything else.
#include <cerrno>

#include <unistd.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/key_decoding.h"
#include "console/signals.h"

namespace console {
namespace {

// Shows the screen first, then hands out a key already held, and only then waits on descriptor 0.
// What a terminal read brings beyond the key returned stays in this shared state for later calls.
// Either wait redraws on a signal and goes on, but ends with 0 on a break.
KeyboardState keyboard;
constexpr timespec escape_wait{0, 50L * 1000 * 1000};  // the rest of a sequence

// One byte from a pipe or file; 0 at its end or on an error, at once.
int read_plain_byte() {
    for (;;) {
        const Wake wake = wait_for(0, nullptr);
        if (wake == Wake::signal) {
            if (signal_flags.break_pending) return 0;
            present_now();
            continue;
        }
        unsigned char byte = 0;
        const ssize_t got = ::read(0, &byte, 1);
        if (got == 1) return byte;
        // A read cut short by a signal is retried unless a break is pending; end of input and
        // other errors give 0.
        if (got < 0 && errno == EINTR && !signal_flags.break_pending) continue;
        return 0;
    }
}

int read_terminal_key() {
    const KeyboardMode before = keyboard_mode();
    set_keyboard_mode(KeyboardMode::raw);
    int key = -1;
    while (key < 0) {
        // With an unfinished sequence held the wait lasts at most 50 ms; with nothing held it has
        // no limit, so a timeout always means a partial key.
        const bool partial = keyboard.length > 0;
        const Wake wake = wait_for(0, partial ? &escape_wait : nullptr);
        if (wake == Wake::signal) {
            if (signal_flags.break_pending) {
                key = 0;
                break;
            }
            present_now();
            if (keyboard_mode() != KeyboardMode::raw) set_keyboard_mode(KeyboardMode::raw);
            continue;
        }
        if (wake == Wake::timeout) {
            key = keyboard_take(keyboard, true);
            break;
        }
        char bytes[sizeof keyboard.bytes];
        // Reads no more than the free space, so the bytes fed always fit behind those held.
        const std::size_t room = sizeof keyboard.bytes - keyboard.length;
        const ssize_t got = ::read(0, bytes, room);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {  // the terminal has gone: never wait again
            key = partial ? keyboard_take(keyboard, true) : 0;
            break;
        }
        keyboard_feed(keyboard, std::string_view(bytes, static_cast<std::size_t>(got)));
        key = keyboard_take(keyboard, false);
    }
    set_keyboard_mode(before);
    return key < 0 ? 0 : key;
}

}  // namespace

int read_key() {
    present_now();
    // Comes before the break check, so a held key is still delivered while a break is pending.
    const int ready = keyboard_take(keyboard, false);
    if (ready >= 0) return ready;
    if (signal_flags.break_pending) return 0;
    if (!console_state.keyboard_terminal) return read_plain_byte();
    return read_terminal_key();
}

}  // namespace console
