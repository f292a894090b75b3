// Async-signal-safe: runs in the stop and fatal signals' handlers; only
// write(2), tcsetattr(3), sigprocmask(2) and sig_atomic_t flags.
#include "console/unix/terminal.h"

#include <unistd.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/unix/keyboard.h"
#include "console/unix/signals.h"
#include "console/unix/write_all.h"
#include "pc_model/terminal_sequences.h"

namespace console {
namespace {

// The terminal's dialect, set once at start.
const pc_model::TerminalSequences& sequences() { return pc_model::terminal_sequences(console_state.view.dialect); }

// Sequences gathered for one write, on the stack: the handlers allocate
// nothing. Room for the longest, the reset, the cursor shown and an
// address; a sequence that would not fit is left out whole.
struct Bytes {
    char bytes[64];
    std::size_t used = 0;
};

void put(Bytes& to, std::string_view sequence) {
    if (sequence.size() > sizeof to.bytes - to.used) return;
    for (const char c : sequence) to.bytes[to.used++] = c;
}

// The cursor shown again, or "" where the dialect or the kind's entry
// has no cursor visibility (the cursor then always shows).
std::string_view show_cursor_sequence() {
    return console_state.view.cursor_visibility ? sequences().show_cursor : std::string_view();
}

bool write_text_fd(std::string_view bytes) {
    const int fd = console_state.taken.text_fd;
    return fd < 0 || write_all(fd, bytes.data(), bytes.size());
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
    if (!console_state.taken.have_found_modes || !console_state.taken.modes_changed) return;
    const sigset_t previous = block_ttou();
    ::tcsetattr(console_state.taken.keyboard_fd, TCSANOW, &console_state.taken.found_modes);
    console_state.taken.modes_changed = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

bool write_frame(const pc_model::TerminalView& view, std::string_view frame) {
    // Noted before the bytes go out: a signal in mid-write gives it back.
    catch_fatal_signals();
    if (view.alternate && view.use_alternate) console_state.taken.alternate = 1;
    if (!view.use_alternate) {
        const int shown = pc_model::screen_rows - view.top;
        console_state.taken.in_place_bottom = view.terminal_rows < shown ? view.terminal_rows : shown;
    }
    if (view.cursor_visible == 0) console_state.taken.cursor_hidden = 1;
    return frame.empty() || write_text_fd(frame);
}

bool leave_drawing_at(int row, int column, bool new_line) {
    const pc_model::TerminalSequences& dialect = sequences();
    Bytes sent;
    put(sent, dialect.reset_attributes);
    put(sent, show_cursor_sequence());
    sent.used += dialect.put_cursor_address(sent.bytes + sent.used, row - 1, column - 1);
    if (new_line) put(sent, "\r\n");
    console_state.taken.in_place_bottom = 0;
    return write_text_fd(std::string_view(sent.bytes, sent.used));
}

bool leave_drawing_from(int row) {
    const pc_model::TerminalSequences& dialect = sequences();
    Bytes sent;
    put(sent, dialect.reset_attributes);
    put(sent, show_cursor_sequence());
    sent.used += dialect.put_cursor_address(sent.bytes + sent.used, row - 1, 0);
    put(sent, dialect.erase_below);
    console_state.taken.in_place_bottom = 0;
    return write_text_fd(std::string_view(sent.bytes, sent.used));
}

// A dialect or kind without cursor visibility shows it always.
void hide_cursor() {
    if (show_cursor_sequence().empty()) return;
    catch_fatal_signals();
    console_state.taken.cursor_hidden = 1;
    write_text_fd(sequences().hide_cursor);
}

void show_cursor() {
    if (show_cursor_sequence().empty()) return;
    write_text_fd(show_cursor_sequence());
    console_state.taken.cursor_hidden = 0;
}

void remember_keyboard_modes(int fd) {
    console_state.taken.keyboard_fd = fd;
    console_state.taken.have_found_modes = fd >= 0 && ::isatty(fd) == 1 &&
                                           ::tcgetattr(fd, &console_state.taken.found_modes) == 0;
}

bool in_foreground(int fd) {
    if (::isatty(fd) != 1) return true;
    // A terminal that is no controlling one of ours fails: we are then in
    // the foreground of nothing.
    return ::tcgetpgrp(fd) == ::getpgrp();
}

void set_keyboard_mode(KeyboardMode mode) {
    if (mode != KeyboardMode::as_found) start_keyboard();
    console_state.keyboard_mode = mode;
    if (!console_state.taken.have_found_modes) return;
    if (mode == KeyboardMode::as_found) {
        restore_found_modes();
        return;
    }
    if (!in_foreground(console_state.taken.keyboard_fd)) return;
    termios modes = console_state.taken.found_modes;
    if (mode == KeyboardMode::no_echo) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    } else {
        // Ctrl-C, Ctrl-Z and Enter reach us as keys; output stays cooked.
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
    }
    catch_fatal_signals();
    console_state.taken.modes_changed = 1;
    ::tcsetattr(console_state.taken.keyboard_fd, TCSANOW, &modes);
}

void give_terminal_back() {
    const TakenTerminal& taken = console_state.taken;
    if (!taken.alternate && taken.in_place_bottom == 0 && !taken.cursor_hidden && !taken.modes_changed) return;
    const sigset_t previous = block_ttou();
    if (console_state.taken.alternate) {
        const pc_model::TerminalSequences& dialect = sequences();
        Bytes sent;
        put(sent, dialect.reset_attributes);
        put(sent, show_cursor_sequence());
        put(sent, dialect.leave_alternate);
        write_text_fd(std::string_view(sent.bytes, sent.used));
    } else if (console_state.taken.in_place_bottom > 0) {
        leave_drawing_at(console_state.taken.in_place_bottom, 1, true);  // below the drawing
    } else if (console_state.taken.cursor_hidden) {
        write_text_fd(show_cursor_sequence());
    }
    console_state.taken.alternate = 0;
    console_state.taken.in_place_bottom = 0;
    console_state.taken.cursor_hidden = 0;
    restore_found_modes();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace console
