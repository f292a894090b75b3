// Line mode: the program's text written straight to the descriptors
// while the screen is not owned (and after it is given back), in the
// character set of what reads it, no control byte but the text's own line
// ends.
#include "console/unix/line_text.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <sys/ioctl.h>

#include "console/console_state.h"
#include "console/unix/write_all.h"
#include "pc_model/character_set.h"
#include "pc_model/text_decoding.h"

namespace console {
namespace {

bool is_terminal(int fd) { return fd >= 0 && fd <= 2 && console_state.is_terminal[fd]; }

// A terminal without automatic margins (a VT52) writes a line longer than
// the window over its last column: the line is broken there instead.
void break_long_lines(int fd, std::string& shown) {
    ConsoleState& state = console_state;
    if (state.line_width == 0) {
        winsize size{};
        state.line_width = ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    }
    std::string broken;
    broken.reserve(shown.size() + shown.size() / 40);
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r') {
            state.line_column = 0;
        } else if (c == '\b') {
            if (state.line_column > 0) --state.line_column;
        } else if (c == '\t') {
            state.line_column = std::min((state.line_column / 8 + 1) * 8, state.line_width - 1);
        } else if (byte >= 0x20 && (byte & 0xC0) != 0x80) {  // a character's first byte
            if (state.line_column == state.line_width) {
                broken += "\r\n";
                state.line_column = 0;
            }
            ++state.line_column;
        }
        broken += c;
    }
    shown.swap(broken);
}

// Printable ASCII and the four line controls are their own glyphs in
// every character set: such text, nearly all of it, goes out as it is.
bool shown_as_it_is(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte < 0x7F) || c == '\n' || c == '\r' || c == '\t' || c == '\b';
    });
}

std::string shown_text(std::string_view text, pc_model::CharacterSet set) {
    std::string shown;
    shown.reserve(text.size());
    pc_model::for_each_character(text, [&](char32_t glyph) {
        if (glyph == U'\n' || glyph == U'\r' || glyph == U'\t' || glyph == U'\b') {
            shown += static_cast<char>(glyph);
        } else {
            append_glyph(shown, set, pc_model::screen_glyph(glyph));
        }
    });
    return shown;
}

}  // namespace

bool write_text(int fd, std::string_view text, bool error_text) {
    if (fd < 0) return true;
    const bool terminal = is_terminal(fd);
    const bool broken = terminal && !console_state.view.automatic_margins;
    std::string shown;
    if (broken || !shown_as_it_is(text)) {
        // A terminal shows the set its kind has (ASCII on a VT52); a pipe or
        // a file gets the locale's, which is what reads it.
        shown = shown_text(text, terminal ? console_state.view.character_set : console_state.character_set);
        if (broken) break_long_lines(fd, shown);
        text = shown;
    }
    const bool ok = write_all(fd, text.data(), text.size());
    const int error = errno;
    if (ok) return true;
    // Standard error's text sent the text's way is none of out's, whose
    // loss the end reports.
    if (fd == console_state.taken.text_fd) note_text_failed(error_text ? 0 : error);
    errno = error;
    return false;
}

}  // namespace console
