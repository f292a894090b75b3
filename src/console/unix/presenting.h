// Presenting the screen model (internal to src/console): what the screen,
// keyboard and speaker operations call to show it; presenting.cpp, which
// also defines console.h's present_if_due, present_if_changed,
// wait_readable and wait_writable (present_before_io: frame_pacing.cpp).
#pragma once

#include <cstddef>

namespace console {

// Takes pending resize and continue signals, then writes the next frame.
void present_now();
// Line mode on a terminal in the foreground: the cursor as the model has it.
void sync_line_cursor();
// The first clear screen: the screen is owned from now on.
void take_screen();
// Off the terminal's screen (a pipe, a file, TERM=dumb, the background):
// the owned screen's complete lines not yet written, as plain text.
void write_plain_so_far();
// A terminal without an alternate screen, in the foreground: the screen
// stands as drawn, and is not written again as a transcript at the end.
bool drawn_in_place();
// The final screen left in place: the cursor where the model has it, on
// a line of its own below the text, in the terminal's own colours; in a
// window shorter than the screen the rows below it follow as lines.
void leave_in_place();
// The rows below the window drawn in place, as plain lines from where the
// cursor stands (a line below the window). Also runs in a fatal signal's
// handler: allocates nothing.
void write_rows_below_window();
// The owned screen's lines from the first not yet written to `end_line`,
// as plain text. Also runs in a fatal signal's handler: allocates nothing.
void write_transcript(std::size_t end_line);

}  // namespace console
