// Async-signal-safe: the give-back runs inside the stop and fatal signals'
// handlers and uses only async-signal-safe calls.
//
// Taking from the terminal and giving it back, on the console record's
// signal-safe part (ConsoleState::Taken, console_taken.h). The
// presenter's frames and line mode's cursor bytes go out through here, so
// what they take is noted before the bytes go. Nothing here changes the
// terminal's modes from the background, where that would stop the process
// (SIGTTOU).
#pragma once

#include <string_view>

#include "console/console_state.h"
#include "pc_model/presenter.h"

namespace console {

// Writes a frame the presenter rendered into `view`, noting first what it
// takes (the alternate screen, the cursor hidden, the rows drawn in
// place). False when the write failed.
bool write_frame(const pc_model::TerminalView& view, std::string_view frame);
// A screen drawn in place is left as it stands: attributes reset, the
// cursor shown at `row`, `column` (from 1), then on a line of its own when
// `new_line`. Nothing of the drawing is left to give back. False when the
// write failed.
bool leave_drawing_at(int row, int column, bool new_line);
// The same with the cursor at the start of `row` (from 1) and the drawing
// erased from there down, for lines written there again.
bool leave_drawing_from(int row);
// Line mode: the cursor hidden or shown again on the text descriptor.
void hide_cursor();
void show_cursor();

// Keyboard modes of the terminal keys are read from (fd -1: none).
void remember_keyboard_modes(int fd);  // once, by start_keyboard (keyboard.cpp)
// Applied at once in the foreground; from the background only the return
// to the modes as found is applied, anything else waits for the next call.
void set_keyboard_mode(KeyboardMode mode);

// True unless `fd` is a terminal whose foreground we are not in: another
// process group has it, or it is no controlling terminal of ours (setsid).
bool in_foreground(int fd);

// Undoes what is taken (cursor, alternate screen, attributes) and restores
// the modes as found. Nothing of the normal screen is erased: nothing of
// the program's stands there (a run takes the alternate screen before its
// banner).
void give_terminal_back();

}  // namespace console
