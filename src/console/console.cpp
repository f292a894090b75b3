// Screen operations, standard output and error, presenting, start and leave.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/signals.h"
#include "console/text_decoding.h"

namespace console {

ConsoleState console_state;

namespace {

constexpr long long frame_interval_ms = 40;  // about 25 frames a second

constexpr std::string_view restore_line = "\x1b[?25h";
constexpr std::string_view restore_owned = "\x1b[0m\x1b[?25h\x1b[?1049l";

long long coarse_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A closed standard descriptor would be taken by the next file we open, and
// our messages would land in it. Output descriptors get /dev/null read-only
// so that writes to them still fail.
void guard_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool same_terminal(int a, int b) {
    struct stat first {}, second {};
    if (::isatty(a) != 1 || ::isatty(b) != 1) return false;
    if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) return false;
    return first.st_rdev == second.st_rdev;
}

void query_size() {
    winsize size{};
    if (::ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        view_resize(console_state.view, size.ws_col, size.ws_row);
    } else {
        view_resize(console_state.view, screen_columns, screen_rows);
    }
}

void take_signals() {
    ConsoleState& state = console_state;
    if (signal_flags.resize_pending) {
        signal_flags.resize_pending = 0;
        if (presenting()) query_size();
    }
    if (signal_flags.resumed) {
        signal_flags.resumed = 0;
        set_keyboard_mode(keyboard_mode());
        if (presenting()) {
            state.view.alternate = false;
            state.view.cursor_visible = -1;
            query_size();
        } else if (state.terminal && !state.left && state.line_cursor_visible == 0) {
            line_mode_bytes("\x1b[?25l");
        }
    }
}

void write_transcript_to_stdout() {
    model_transcript(
        console_state.model,
        [](void*, const char* bytes, std::size_t length) { write_all(1, bytes, length); }, nullptr);
}

// From a fatal signal's handler: the transcript needs no allocation.
void leave_on_fatal_signal() {
    ConsoleState& state = console_state;
    if (state.left) return;
    state.left = true;
    if (state.owned) write_transcript_to_stdout();
}

std::string vformat(const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (size < 0) return {};
    if (static_cast<std::size_t>(size) < sizeof small) return std::string(small, static_cast<std::size_t>(size));
    std::string text(static_cast<std::size_t>(size), '\0');
    static_cast<void>(std::vsnprintf(text.data(), text.size() + 1, format, args));  // sized above
    return text;
}

void leave_at_exit() { leave(); }

// Text for a terminal outside the owned screen: the control bytes of a
// name must not act on the terminal, so they show as the glyphs the owned
// screen gives them; line feed, carriage return, tab and backspace keep
// their meaning. Pipes and files get the bytes as printed.
void write_text(int fd, bool to_terminal, std::string_view text) {
    if (!to_terminal) {
        write_all(fd, text.data(), text.size());
        return;
    }
    std::string shown;
    shown.reserve(text.size());
    for_each_character(text, [&](char32_t glyph) {
        const bool kept = glyph == U'\n' || glyph == U'\r' || glyph == U'\t' || glyph == U'\b';
        append_utf8(shown, kept ? glyph : screen_glyph(glyph));
    });
    write_all(fd, shown.data(), shown.size());
}

void take_screen() {
    ConsoleState& state = console_state;
    state.owned = true;
    state.model.keep_scrollback = true;
    state.model.scrolled_total = 0;
    if (!state.terminal) return;
    set_restore_bytes(restore_owned);  // before the first byte that needs it
    query_size();
    state.view.alternate = false;
    if (keyboard_mode() == KeyboardMode::as_found) set_keyboard_mode(KeyboardMode::no_echo);
}

}  // namespace

void present_now() {
    ConsoleState& state = console_state;
    take_signals();
    if (!presenting()) return;
    state.frame.clear();
    render_frame(state.model, state.view, state.colour, state.frame);
    state.model.pending_bells = 0;
    state.model.changed = false;
    state.last_frame_ms = coarse_ms();
    if (!state.frame.empty()) write_all(1, state.frame.data(), state.frame.size());
}

void present_if_due() {
    if (!presenting()) return;
    if (!console_state.model.changed && !signal_needs_attention()) return;
    if (coarse_ms() - console_state.last_frame_ms < frame_interval_ms) return;
    present_now();
}

void present_if_changed() {
    if (!presenting()) return;
    if (!console_state.model.changed && !signal_needs_attention()) return;
    present_now();
}

void line_mode_bytes(std::string_view bytes) {
    if (console_state.terminal) write_all(1, bytes.data(), bytes.size());
}

void start() {
    ConsoleState& state = console_state;
    if (state.started) return;
    state.started = true;
    guard_standard_descriptors();
    const char* term = std::getenv("TERM");
    state.terminal = ::isatty(1) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
    const char* no_colour = std::getenv("NO_COLOR");
    state.colour = no_colour == nullptr || *no_colour == '\0';
    state.stderr_on_screen = state.terminal && same_terminal(1, 2);
    state.keyboard_terminal = ::isatty(0) == 1;
    model_reset(state.model);
    remember_keyboard_modes();
    if (state.terminal) set_restore_bytes(restore_line);
    set_fatal_hook(leave_on_fatal_signal);
    install_signal_handlers();
    static_cast<void>(std::atexit(leave_at_exit));  // 32 registrations are guaranteed
}

void clear_screen() {
    if (!console_state.owned && !console_state.left) take_screen();
    model_clear(console_state.model);
    present_if_due();
}

void set_text_colour(int colour) { model_set_colour(console_state.model, colour); }

void move_cursor(int column, int row) {
    model_move(console_state.model, column, row);
    present_if_due();
}

void console_write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    model_write(console_state.model, text);
    present_if_due();
}

void set_cursor_shape(CursorShape shape) {
    ConsoleState& state = console_state;
    model_set_shape(state.model, shape);
    if (state.terminal && !state.owned && !state.left) {
        const int visible = shape == CursorShape::normal ? 1 : 0;
        if (visible != state.line_cursor_visible) line_mode_bytes(visible ? "\x1b[?25h" : "\x1b[?25l");
        state.line_cursor_visible = visible;
    }
    present_if_due();
}

void out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    out_text(text);
}

void out_text(std::string_view text) {
    ConsoleState& state = console_state;
    // cppcheck-suppress invalidLifetime ; `text` is the caller's, not a local (false positive)
    if (!state.owned || state.left) write_text(1, state.terminal, text);
    if (!state.left) model_print(state.model, text);
    present_if_due();
}

void err_text(std::string_view text) {
    ConsoleState& state = console_state;
    const bool on_screen = state.stderr_on_screen && !state.left;
    if (!(on_screen && state.owned)) write_text(2, state.stderr_on_screen, text);
    if (on_screen) model_print(state.model, text);
    present_if_due();
}

void report_error(const char* prefix) {
    const int error = errno;
    std::string text = prefix;
    text += ": ";
    text += std::strerror(error);
    text += '\n';
    err_text(text);
    errno = error;
}

// A trickling input must not drive frames past the frame rate: a change
// waits until its frame is due, the wait for input goes on meanwhile.
WaitResult wait_readable(int fd) {
    for (;;) {
        timespec until_due{};
        const timespec* limit = nullptr;
        if (presenting() && console_state.model.changed) {
            const long long due_in = console_state.last_frame_ms + frame_interval_ms - coarse_ms();
            if (due_in <= 0) {
                present_now();
            } else {
                until_due.tv_nsec = static_cast<long>(due_in) * 1000000L;
                limit = &until_due;
            }
        }
        switch (wait_for(fd, limit)) {
            case Wake::ready:
                return WaitResult::ready;
            case Wake::timeout:
                continue;  // the frame is due now
            case Wake::signal:
                if (!signal_flags.break_pending) present_now();
                return WaitResult::interrupted;
        }
    }
}

bool break_requested() { return signal_flags.break_pending != 0; }

bool take_break() {
    const bool pending = signal_flags.break_pending != 0;
    signal_flags.break_pending = 0;
    return pending;
}

void leave() {
    ConsoleState& state = console_state;
    if (state.left) return;
    if (presenting()) present_now();
    finish_speaker();
    state.left = true;
    give_terminal_back();
    set_restore_bytes({});
    if (state.owned) write_transcript_to_stdout();
}

}  // namespace console
