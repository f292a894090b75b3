// Read key. Keys come from a person at a terminal, as the PC's came from
// its keyboard and never from redirected input: from standard input when
// it is a terminal, else from the controlling terminal. There is no wait
// where nobody can see the prompt or press a key: no terminal, no
// controlling terminal (setsid), a run in the background, or the text not
// on that terminal (a pipe, a file, a failed write).
#include <cerrno>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "console/unix/keyboard.h"

#include "console/console.h"
#include "console/console_state.h"
#include "console/unix/descriptors.h"
#include "console/unix/presenting.h"
#include "console/unix/signals.h"
#include "console/unix/terminal.h"
#include "console/unix/wait.h"
#include "pc_model/key_decoding.h"

namespace console {
namespace {

pc_model::KeyboardState keyboard;
bool keys_gone = false;                                // the terminal keys came from has gone
constexpr timespec escape_wait{0, 50L * 1000 * 1000};  // the rest of a sequence

// The prompt stands on the terminal the key comes from: the text goes to
// that terminal itself (a pipe may lead anywhere: `| wc -l` shows nothing)
// and no write of it failed.
bool prompt_on_key_terminal() {
    const int fd = console_state.taken.text_fd;
    if (fd < 0 || console_state.text_failed || ::isatty(fd) != 1) return false;
    if (console_state.taken.keyboard_fd == 0) return same_terminal(0, fd);
    // Keys from the controlling terminal: the text must be on it.
    return ::tcgetsid(fd) == ::getsid(0);
}

bool someone_can_answer() {
    return !keys_gone && console_state.taken.keyboard_fd >= 0 && in_foreground(console_state.taken.keyboard_fd) &&
           prompt_on_key_terminal();
}

int read_terminal_key() {
    const int keyboard_fd = console_state.taken.keyboard_fd;
    const KeyboardMode before = console_state.keyboard_mode;
    set_keyboard_mode(KeyboardMode::raw);
    int key = -1;
    while (key < 0) {
        const bool partial = keyboard.length > 0;
        const WaitResult wake = wait_for(keyboard_fd, partial ? &escape_wait : nullptr);
        if (wake == WaitResult::interrupted) {
            if (break_requested()) {
                key = 0;
                break;
            }
            present_now();
            if (!in_foreground(keyboard_fd)) {  // continued in the background: a read would stop us
                key = 0;
                break;
            }
            set_keyboard_mode(KeyboardMode::raw);
            continue;
        }
        if (wake == WaitResult::timeout) {
            key = keyboard_take(keyboard, true);
            break;
        }
        char bytes[sizeof keyboard.bytes];
        const std::size_t room = sizeof keyboard.bytes - keyboard.length;
        const ssize_t got = ::read(keyboard_fd, bytes, room);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {  // the terminal has gone: never wait again
            key = partial ? keyboard_take(keyboard, true) : 0;
            keys_gone = true;
            break;
        }
        keyboard_feed(keyboard, std::string_view(bytes, static_cast<std::size_t>(got)));
        key = keyboard_take(keyboard, false);
    }
    set_keyboard_mode(before);
    return key < 0 ? 0 : key;
}

}  // namespace

void start_keyboard() {
    static bool started = false;
    if (started) return;
    started = true;
    remember_keyboard_modes(console_state.is_terminal[0] ? 0 : ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC));
}

int read_key() {
    start_keyboard();
    console_state.awaiting_key = true;
    present_now();
    write_plain_so_far();  // the prompt stands before its wait
    int key = keyboard_take(keyboard, false);
    if (key < 0) key = break_requested() || !someone_can_answer() ? 0 : read_terminal_key();
    console_state.awaiting_key = false;
    return key;
}

}  // namespace console
