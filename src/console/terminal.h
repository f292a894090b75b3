// Async-signal-safe: the give-back runs inside the stop and fatal signals'
// handlers, so this record holds only sig_atomic_t flags and plain data,
// and the give-back uses only async-signal-safe calls.
//
// What the program has taken from the terminal, in one record: the cursor
// hidden, the alternate screen entered, the keyboard's modes changed, and
// the descriptors all that went to. The presenter's frames and line mode's
// cursor bytes go out through here, so the record is noted before the bytes
// that take something, and one give-back undoes just what was taken.
// Nothing here changes the terminal's modes from the background, where
// that would stop the process (SIGTTOU).
#pragma once

#include <csignal>
#include <string_view>

#include <termios.h>

#include "pc_model/presenter.h"

namespace console {

enum class KeyboardMode { as_found, no_echo, raw };

struct Terminal {
    // Text, screen and transcript go here: standard output unless the
    // console's text was sent elsewhere (-1: nowhere).
    volatile std::sig_atomic_t text_fd = 1;
    volatile std::sig_atomic_t cursor_hidden = 0;
    volatile std::sig_atomic_t alternate = 0;
    // A terminal without an alternate screen drawn on in place, rows 1 to
    // this: giving back puts the cursor on a line of its own below them.
    volatile std::sig_atomic_t in_place_bottom = 0;
    volatile std::sig_atomic_t modes_changed = 0;
    int keyboard_fd = -1;  // the terminal keys come from, or -1
    termios found_modes{};
    bool have_found_modes = false;
    KeyboardMode mode = KeyboardMode::as_found;
};
extern Terminal terminal;

// Writes a frame the presenter rendered into `view`, noting first what it
// takes (the alternate screen, the cursor hidden, the rows drawn in
// place). False when the write failed.
bool write_frame(const pc_model::TerminalView& view, std::string_view frame);
// A screen drawn in place is left as it stands: attributes reset, the
// cursor shown at `row`, `column` (from 1), then on a line of its own when
// `new_line`. Nothing of the drawing is left to give back. False when the
// write failed.
bool leave_drawing_at(int row, int column, bool new_line);
// Line mode: the cursor hidden or shown again on the text descriptor.
void hide_cursor();
void show_cursor();

// Keyboard modes of the terminal keys are read from (fd -1: none).
void remember_keyboard_modes(int fd);  // at start
// Applied at once in the foreground; from the background only the return
// to the modes as found is applied, anything else waits for the next call.
void set_keyboard_mode(KeyboardMode mode);

// True unless `fd` is a terminal whose foreground we are not in: another
// process group has it, or it is no controlling terminal of ours (setsid).
bool in_foreground(int fd);

// Undoes what is taken (cursor, alternate screen, attributes) and restores
// the modes as found.
void give_terminal_back();

}  // namespace console
