// Line mode: the program's text written straight to the descriptors
// while the screen is not owned (and after it is given back), the control
// bytes of a name made harmless on a terminal, and the rows it moves the
// terminal's cursor down counted for the wipe at the end.
#include "console/line_text.h"

#include <cerrno>
#include <string>

#include <sys/ioctl.h>

#include "console/console_state.h"
#include "console/write_all.h"
#include "pc_model/character_set.h"
#include "pc_model/text_decoding.h"

namespace console {
namespace {

bool is_terminal(int fd) { return fd >= 0 && fd <= 2 && console_state.is_terminal[fd]; }

// Text on the terminal the screen will be shown on, before it is taken:
// the rows it moves the cursor down are counted for the wipe at the end.
// A reason (`kept`: standard error's text) is no part of the final screen:
// the wipe starts below it.
void count_line_rows(int fd, std::string_view bytes, bool kept) {
    ConsoleState& state = console_state;
    if (state.owned || state.left || !state.terminal || !state.foreground) return;
    if (fd != state.taken.text_fd && !(state.stderr_on_screen && fd == state.error_fd)) return;
    if (state.line_width == 0) {
        winsize size{};
        state.line_width = ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    }
    int rows = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            ++rows;
            state.line_column = 0;
        } else if (c == '\r') {
            state.line_column = 0;
        } else if (c == '\b') {
            if (state.line_column > 0) --state.line_column;
        } else if (c == '\t') {
            state.line_column = (state.line_column / 8 + 1) * 8;
            if (state.line_column >= state.line_width) state.line_column = state.line_width - 1;
        } else if (byte >= 0x20 && (byte & 0xC0) != 0x80) {  // a character's first byte
            if (state.line_column == state.line_width) {
                ++rows;  // it wraps
                state.line_column = 0;
            }
            ++state.line_column;
        }
    }
    state.taken.line_rows = kept ? 0 : state.taken.line_rows + rows;
}

}  // namespace

bool write_text(int fd, std::string_view text, bool kept) {
    if (fd < 0) return true;
    bool ok = true;
    int error = 0;
    if (!is_terminal(fd)) {
        ok = write_all(fd, text.data(), text.size());
        error = errno;
    } else {
        std::string shown;
        shown.reserve(text.size());
        pc_model::for_each_character(text, [&](char32_t glyph) {
            if (glyph == U'\n' || glyph == U'\r' || glyph == U'\t' || glyph == U'\b') {
                shown += static_cast<char>(glyph);
            } else {
                append_glyph(shown, console_state.view.character_set, pc_model::screen_glyph(glyph));
            }
        });
        ok = write_all(fd, shown.data(), shown.size());
        error = errno;
        count_line_rows(fd, shown, kept);
    }
    if (ok) return true;
    // Standard error's text sent the text's way is none of out's, whose
    // loss the end reports.
    if (fd == console_state.taken.text_fd) note_text_failed(kept ? 0 : error);
    errno = error;
    return false;
}

}  // namespace console
