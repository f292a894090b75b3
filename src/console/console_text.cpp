// The console's text and the screen's writes, the same on every system:
// the text goes to the PC screen model while the screen is the program's,
// and otherwise (before the screen is taken, or once it has been left) to
// its own descriptor. The model is cleared whenever the screen is taken,
// so that earlier text has no place in it.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/console_state.h"
#include "console/write_text.h"
#include "pc_model/name_text.h"

namespace console {

namespace {

// A formatted text: on the stack when it fits, as nearly all do, so that a
// short run allocates nothing at all (the allocator's set-up and its first
// pages are some 8 us of it).
struct Formatted {
    char small[512];
    std::string large;
    std::string_view text;
};

void format_text(Formatted& out, const char* format, va_list args) {
    // A text without a conversion is its own result.
    if (std::strchr(format, '%') == nullptr) {
        out.text = format;
        return;
    }
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(out.small, sizeof out.small, format, copy);
    va_end(copy);
    if (size < 0) return;
    if (static_cast<std::size_t>(size) < sizeof out.small) {
        out.text = std::string_view(out.small, static_cast<std::size_t>(size));
        return;
    }
    out.large.assign(static_cast<std::size_t>(size), '\0');
    static_cast<void>(std::vsnprintf(out.large.data(), out.large.size() + 1, format, args));  // sized above
    out.text = out.large;
}

}  // namespace

void set_text_colour(int colour) { model_set_colour(console_state.model, colour); }

void move_cursor(int column, int row) {
    model_move(console_state.model, column, row);
    present_if_due();
}

void console_write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Formatted formatted;
    format_text(formatted, format, args);
    va_end(args);
    model_write(console_state.model, formatted.text);
    present_if_due();
}

void out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Formatted formatted;
    format_text(formatted, format, args);
    va_end(args);
    out_text(formatted.text);
}

void out_text(std::string_view text) {
    ConsoleState& state = console_state;
    if (state.owned && !state.left) {
        model_print(state.model, text);
    } else {
        write_text(console_state.taken.text_fd, text, false);
    }
    present_if_due();
}

int text_write_error() { return console_state.text_error; }

void err_text(std::string_view text) {
    ConsoleState& state = console_state;
    const bool on_screen = state.stderr_on_screen && !state.left;
    if (on_screen && state.owned) {
        model_print(state.model, text);
    } else {
        write_text(state.error_fd, text, true);
    }
    present_if_due();
}

void err(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Formatted formatted;
    format_text(formatted, format, args);
    va_end(args);
    err_text(formatted.text);
}

std::string shown_name(std::string_view name) { return pc_model::render_name(name, console_state.character_set); }

void report_reason(std::string_view name, std::string_view reason) {
    const std::string shown = shown_name(name);
    err("tarnoval: %s: %.*s\n", shown.c_str(), static_cast<int>(reason.size()), reason.data());
}

void report_reason(std::string_view reason) { err("tarnoval: %.*s\n", static_cast<int>(reason.size()), reason.data()); }

void report_error(const char* prefix) {
    const int error = errno;
    std::string text = prefix;
    text += ": ";
    text += std::strerror(error);
    text += '\n';
    err_text(text);
    errno = error;
}

bool closed_at_start(int fd) { return fd >= 0 && fd <= 2 && console_state.closed_at_start[fd]; }

}  // namespace console
