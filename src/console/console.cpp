// The console's operations: start, the screen, standard output and error
// text, the break, and leave.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/descriptors.h"
#include "console/file_identity.h"
#include "console/keyboard.h"
#include "console/presenting.h"
#include "console/signals.h"
#include "console/speaker.h"
#include "console/terminal.h"
#include "console/write_all.h"
#include "pc_model/text_decoding.h"

namespace console {

ConsoleState console_state;

namespace {

// Runs inside a fatal signal's handler, after the terminal is back: only
// flags and the transcript, which writes the model's cells as they stand
// and allocates nothing.
void leave_on_fatal_signal() {
    ConsoleState& state = console_state;
    if (state.left) return;
    state.left = true;
    if (state.owned) write_transcript(transcript_end);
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

}  // namespace

void start() {
    ConsoleState& state = console_state;
    if (state.started) return;
    state.started = true;
    guard_standard_descriptors();
    state.terminal = takes_escapes(1);
    // Started in the background (`tarnoval ... &`): the terminal is left alone.
    state.foreground = !state.terminal || in_foreground(1);
    struct stat output {};
    const bool stream = ::fstat(1, &output) == 0 && (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
    state.prompt_visible = ::isatty(1) == 1 || stream;
    const char* no_colour = std::getenv("NO_COLOR");
    state.colour = no_colour == nullptr || *no_colour == '\0';
    state.stderr_on_screen = state.terminal && same_terminal(1, 2);
    model_reset(state.model);
    start_keyboard();
    set_fatal_hook(leave_on_fatal_signal);
    set_signal_dispositions();
    static_cast<void>(std::atexit(leave_at_exit));  // 32 registrations are guaranteed
}

void send_text_to_standard_error() {
    ConsoleState& state = console_state;
    if (terminal.text_fd != 1 || state.owned || state.left) return;
    // Standard output is the copy from now on: what line mode did to it, if
    // it is a terminal, is undone first, and nothing of ours goes there again.
    if (terminal.cursor_hidden) show_cursor();
    // Standard error that is standard output's own file or pipe would mix
    // our text into the copy; a shared terminal only shows both.
    const int text_fd = same_file(1, 2) && ::isatty(2) != 1 ? -1 : 2;
    state.error_fd = text_fd;
    state.stderr_on_screen = true;
    // The screen goes to a terminal of its own only; on the terminal that
    // shows the copy it would be drawn over it.
    state.terminal = text_fd == 2 && takes_escapes(2) && !same_terminal(1, 2);
    state.foreground = !state.terminal || in_foreground(2);
    terminal.text_fd = text_fd;
    sync_line_cursor();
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
    if (!state.owned || state.left) write_text(terminal.text_fd, state.terminal, text);
    if (!state.left) model_print(state.model, text);
    present_if_due();
}

void err_text(std::string_view text) {
    ConsoleState& state = console_state;
    const bool on_screen = state.stderr_on_screen && !state.left;
    if (!(on_screen && state.owned)) write_text(state.error_fd, state.stderr_on_screen && state.terminal, text);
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
    if (state.owned) write_transcript(transcript_end);
}

}  // namespace console
