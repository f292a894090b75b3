// Async-signal-safe: runs in the stop and fatal signals' handlers; only
// write(2), tcsetattr(3), sigprocmask(2) and sig_atomic_t flags.
#include "console/terminal.h"

#include <unistd.h>

#include "console/console_state.h"
#include "console/write_all.h"

namespace console {
namespace {

constexpr std::string_view cursor_hide = "\x1b[?25l";
constexpr std::string_view cursor_show = "\x1b[?25h";
constexpr std::string_view leave_alternate = "\x1b[0m\x1b[?25h\x1b[?1049l";

bool write_text_fd(std::string_view bytes) {
    const int fd = console_state.taken.text_fd;
    return fd < 0 || write_all(fd, bytes.data(), bytes.size());
}

// A number in decimal, without the C library's formatting (not
// async-signal-safe); at most five digits, a terminal's row or column.
std::size_t put_number(char* to, int number) {
    char digits[5];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < sizeof digits);
    for (std::size_t i = 0; i < count; ++i) to[i] = digits[count - 1 - i];
    return count;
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
    if (view.alternate && view.use_alternate) console_state.taken.alternate = 1;
    if (!view.use_alternate) {
        const int shown = pc_model::screen_rows - view.top;
        console_state.taken.in_place_bottom = view.terminal_rows < shown ? view.terminal_rows : shown;
    }
    if (view.cursor_visible == 0) console_state.taken.cursor_hidden = 1;
    return frame.empty() || write_text_fd(frame);
}

bool leave_drawing_at(int row, int column, bool new_line) {
    constexpr std::string_view head = "\x1b[0m\x1b[?25h\x1b[";
    char bytes[40];
    std::size_t used = 0;
    for (const char c : head) bytes[used++] = c;
    used += put_number(bytes + used, row);
    bytes[used++] = ';';
    used += put_number(bytes + used, column);
    bytes[used++] = 'H';
    if (new_line) {
        bytes[used++] = '\r';
        bytes[used++] = '\n';
    }
    console_state.taken.in_place_bottom = 0;
    return write_text_fd(std::string_view(bytes, used));
}

void hide_cursor() {
    console_state.taken.cursor_hidden = 1;
    write_text_fd(cursor_hide);
}

void show_cursor() {
    write_text_fd(cursor_show);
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
    console_state.taken.modes_changed = 1;
    ::tcsetattr(console_state.taken.keyboard_fd, TCSANOW, &modes);
}

void give_terminal_back() {
    const sigset_t previous = block_ttou();
    if (console_state.taken.alternate) {
        write_text_fd(leave_alternate);
    } else if (console_state.taken.in_place_bottom > 0) {
        leave_drawing_at(console_state.taken.in_place_bottom, 1, true);  // below the drawing
    } else if (console_state.taken.cursor_hidden) {
        write_text_fd(cursor_show);
    }
    console_state.taken.alternate = 0;
    console_state.taken.in_place_bottom = 0;
    console_state.taken.cursor_hidden = 0;
    restore_found_modes();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace console
