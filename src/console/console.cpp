// Screen operations, standard output and error, presenting, the terminal
// taken in the foreground only, start and leave.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/descriptors.h"
#include "console/locale_query.h"
#include "console/terminal_kinds.h"
#include "console/signals.h"
#include "console/text_decoding.h"

namespace console {

ConsoleState console_state;

namespace {

constexpr long long frame_interval_ms = 40;  // about 25 frames a second
constexpr long long foreground_check_ms = 200;

long long coarse_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void query_size() {
    winsize size{};
    if (::ioctl(console_state.text_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        view_resize(console_state.view, size.ws_col, size.ws_row);
    } else {
        view_resize(console_state.view, screen_columns, screen_rows);
    }
}

// Line mode on a terminal in the foreground: the cursor as the model has it.
void sync_line_cursor() {
    const ConsoleState& state = console_state;
    if (!state.terminal || !state.foreground || state.owned || state.left) return;
    const bool hide = state.model.shape == CursorShape::hidden;
    if (hide == cursor_hidden_by_us()) return;
    if (hide) {
        note_cursor_hidden();
        line_mode_bytes("\x1b[?25l");
    } else {
        line_mode_bytes("\x1b[?25h");
        note_cursor_shown();
    }
}

// After a stop, or when a run from the background may have been brought
// to the foreground: the terminal is taken (again) only in the foreground.
void take_terminal_if_foreground() {
    ConsoleState& state = console_state;
    if (state.terminal) state.foreground = in_foreground(state.text_fd);
    state.last_foreground_check_ms = coarse_ms();
    set_keyboard_mode(keyboard_mode());
    if (presenting()) {
        state.view.alternate = false;
        state.view.cursor_visible = -1;
        state.model.changed = true;
        query_size();
    } else {
        sync_line_cursor();
    }
}

// A shell's fg sends no SIGCONT to a job that runs in the background: a
// run there looks now and then whether it has the terminal.
bool waiting_for_foreground() {
    const ConsoleState& state = console_state;
    return state.terminal && !state.foreground && !state.left;
}

void check_foreground_if_due() {
    if (!waiting_for_foreground()) return;
    if (coarse_ms() - console_state.last_foreground_check_ms < foreground_check_ms) return;
    take_terminal_if_foreground();
}

void take_signals() {
    if (signal_flags.resize_pending) {
        signal_flags.resize_pending = 0;
        if (presenting()) query_size();
    }
    if (signal_flags.resumed) {
        signal_flags.resumed = 0;
        take_terminal_if_foreground();
    }
}

void write_text_bytes(const char* bytes, std::size_t length) {
    if (!write_all(console_state.text_fd, bytes, length)) console_state.text_failed = true;
}

void write_transcript(std::size_t end_line) {
    model_transcript(
        console_state.model, console_state.character_set,
        [](void*, const char* bytes, std::size_t length) { write_text_bytes(bytes, length); },
        nullptr, console_state.lines_written, end_line);
}

// On a terminal without an alternate screen the final screen stands as
// drawn: it is not written again as a transcript.
bool drawn_in_place() { return presenting() && !console_state.view.use_alternate; }

// From a fatal signal's handler: the transcript needs no allocation.
void leave_on_fatal_signal() {
    ConsoleState& state = console_state;
    if (state.left) return;
    const bool in_place = drawn_in_place();
    state.left = true;
    if (state.owned && !in_place) write_transcript(transcript_end);
}

// The cursor where the model has it, on a line of its own below the
// screen's text, in the terminal's own colours.
void leave_in_place() {
    const ConsoleState& state = console_state;
    const TerminalView& view = state.view;
    const int row = state.model.row - view.top;
    const int column = state.model.column <= view.terminal_columns ? state.model.column : view.terminal_columns;
    char bytes[48];
    const int length = row > view.terminal_rows
                           ? std::snprintf(bytes, sizeof bytes, "\x1b[0m\x1b[?25h\x1b[%d;1H\r\n", view.terminal_rows)
                           : std::snprintf(bytes, sizeof bytes, "\x1b[0m\x1b[?25h\x1b[%d;%dH", row, column);
    write_text_bytes(bytes, static_cast<std::size_t>(length));
    note_in_place_left();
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

bool is_terminal(int fd) { return fd >= 0 && fd <= 2 && console_state.is_terminal[fd]; }

// Text outside the owned screen. On a terminal, whatever TERM says, the
// control bytes of a name must not act on it: they show as the glyphs the
// owned screen gives them, in the locale's character set; line feed,
// carriage return, tab and backspace keep their meaning. Pipes and
// files get the bytes as printed.
void write_text(int fd, std::string_view text) {
    if (fd < 0) return;
    bool ok = true;
    if (!is_terminal(fd)) {
        ok = write_all(fd, text.data(), text.size());
    } else {
        std::string shown;
        shown.reserve(text.size());
        for_each_character(text, [&](char32_t glyph) {
            const bool kept = glyph == U'\n' || glyph == U'\r' || glyph == U'\t' || glyph == U'\b';
            if (kept) {
                shown += static_cast<char>(glyph);
            } else {
                append_glyph(shown, console_state.character_set, screen_glyph(glyph));
            }
        });
        ok = write_all(fd, shown.data(), shown.size());
    }
    if (!ok && fd == console_state.text_fd) console_state.text_failed = true;
}

// In a window shorter than the screen the rows that hold a key's prompt
// are shown: the view scrolls down until the prompt's row is its last.
void keep_prompt_on_screen() {
    ConsoleState& state = console_state;
    int prompt_row = state.model.row;  // from 1
    while (prompt_row > 1 && !row_written(state.model, prompt_row)) --prompt_row;
    const int rows = state.view.terminal_rows;
    const int top = prompt_row > rows ? prompt_row - rows : 0;
    view_scroll(state.view, top);
}

void take_screen() {
    ConsoleState& state = console_state;
    state.owned = true;
    state.model.keep_scrollback = true;
    state.model.scrolled_total = 0;
    if (!state.terminal) return;
    query_size();
    state.view.alternate = false;
    if (keyboard_mode() == KeyboardMode::as_found) set_keyboard_mode(KeyboardMode::no_echo);
}

}  // namespace

void present_now() {
    ConsoleState& state = console_state;
    take_signals();
    if (!presenting()) return;
    if (state.awaiting_key) keep_prompt_on_screen();
    state.frame.clear();
    render_frame(state.model, state.view, state.colour, state.frame);
    state.model.pending_bells = 0;
    state.model.changed = false;
    state.last_frame_ms = coarse_ms();
    // Noted before the bytes go out: a signal in mid-write gives it back.
    if (state.view.alternate && state.view.use_alternate) note_alternate_screen();
    if (!state.view.use_alternate) {
        const int shown = screen_rows - state.view.top;
        note_drawn_in_place(state.view.terminal_rows < shown ? state.view.terminal_rows : shown);
    }
    if (state.view.cursor_visible == 0) note_cursor_hidden();
    if (!state.frame.empty()) write_text_bytes(state.frame.data(), state.frame.size());
}

void write_plain_so_far() {
    ConsoleState& state = console_state;
    if (!state.owned || state.left || presenting()) return;
    const std::size_t end_line = model_cursor_line(state.model);
    if (end_line <= state.lines_written) return;
    write_transcript(end_line);
    state.lines_written = end_line;
}

void present_if_changed() {
    if (!presenting()) return;
    if (!console_state.model.changed && !signal_needs_attention()) return;
    present_now();
}

void present_if_due() {
    if (signal_flags.resumed) take_signals();
    check_foreground_if_due();
    if (coarse_ms() - console_state.last_frame_ms < frame_interval_ms) return;
    present_if_changed();
}

void line_mode_bytes(std::string_view bytes) {
    if (console_state.terminal) write_all(console_state.text_fd, bytes.data(), bytes.size());
}

void start() {
    ConsoleState& state = console_state;
    if (state.started) return;
    state.started = true;
    guard_standard_descriptors();
    for (int fd = 0; fd <= 2; ++fd) state.is_terminal[fd] = ::isatty(fd) == 1;
    state.character_set = character_set_from_locale();
    state.view.character_set = state.character_set;
    const char* term = std::getenv("TERM");
    state.view.use_alternate = has_alternate_screen(term != nullptr ? term : "");
    state.terminal = takes_escapes(1);
    // Started in the background (`tarnoval ... &`): the terminal is left alone.
    state.foreground = !state.terminal || in_foreground(1);
    const char* no_colour = std::getenv("NO_COLOR");
    state.colour = no_colour == nullptr || *no_colour == '\0';
    state.stderr_on_screen = state.terminal && same_terminal(1, 2);
    model_reset(state.model);
    start_keyboard();
    set_fatal_hook(leave_on_fatal_signal);
    install_signal_handlers();
    static_cast<void>(std::atexit(leave_at_exit));  // 32 registrations are guaranteed
}

void send_text_to_standard_error() {
    ConsoleState& state = console_state;
    if (state.text_fd != 1 || state.owned || state.left) return;
    // Standard output is the copy from now on: what line mode did to it, if
    // it is a terminal, is undone first, and nothing of ours goes there again.
    if (cursor_hidden_by_us()) {
        line_mode_bytes("\x1b[?25h");
        note_cursor_shown();
    }
    // Standard error that is standard output's own file or pipe would mix
    // our text into the copy; a shared terminal only shows both.
    state.text_fd = same_file(1, 2) && ::isatty(2) != 1 ? -1 : 2;
    state.error_fd = state.text_fd;
    state.stderr_on_screen = true;
    // The screen goes to a terminal of its own only; on the terminal that
    // shows the copy it would be drawn over it.
    state.terminal = state.text_fd == 2 && takes_escapes(2) && !same_terminal(1, 2);
    state.foreground = !state.terminal || in_foreground(2);
    set_restore_descriptor(state.text_fd);
    sync_line_cursor();
}

void clear_screen() {
    if (!console_state.owned && !console_state.left) take_screen();
    model_clear(console_state.model);
    view_scroll(console_state.view, 0);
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
    sync_line_cursor();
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
    if (!state.owned || state.left) write_text(state.text_fd, text);
    if (!state.left) model_print(state.model, text);
    present_if_due();
}

void err_text(std::string_view text) {
    ConsoleState& state = console_state;
    const bool on_screen = state.stderr_on_screen && !state.left;
    if (!(on_screen && state.owned)) write_text(state.error_fd, text);
    if (on_screen) model_print(state.model, text);
    present_if_due();
}

void err(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    err_text(text);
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

namespace {

// A trickling input must not drive frames past the frame rate: a change
// waits until its frame is due, the wait for input goes on meanwhile.
WaitResult wait_ready(int fd, short events) {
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
        } else if (waiting_for_foreground()) {
            until_due.tv_nsec = foreground_check_ms * 1000000L;
            limit = &until_due;
        }
        switch (wait_for(fd, limit, events)) {
            case Wake::ready:
                return WaitResult::ready;
            case Wake::timeout:
                check_foreground_if_due();
                continue;  // the frame is due now
            case Wake::signal:
                if (!signal_flags.break_pending) present_now();
                return WaitResult::interrupted;
        }
    }
}

}  // namespace

WaitResult wait_readable(int fd) { return wait_ready(fd, POLLIN); }
WaitResult wait_writable(int fd) { return wait_ready(fd, POLLOUT); }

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
    const bool in_place = drawn_in_place();
    if (in_place) leave_in_place();
    state.left = true;
    give_terminal_back();
    if (state.owned && !in_place) write_transcript(transcript_end);
}

}  // namespace console
