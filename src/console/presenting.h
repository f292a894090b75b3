// Presenting the screen model (internal to src/console): what the screen,
// keyboard and speaker operations call to show it; presenting.cpp.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/wait_result.h"

namespace console {

// Takes pending resize and continue signals, then writes the next frame.
void present_now();
// console.h's present_if_due and present_if_changed.
void present_when_due();
void present_when_changed();
// console.h's wait_readable (`events` POLLIN) and wait_writable (POLLOUT):
// frames go on at the frame rate while the wait lasts.
WaitResult wait_presenting(int fd, short events);
// Line mode on a terminal: writes `bytes` straight to it.
void line_mode_bytes(std::string_view bytes);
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
// a line of its own below the text, in the terminal's own colours.
void leave_in_place();
// The owned screen's lines from the first not yet written to `end_line`,
// as plain text. Also runs in a fatal signal's handler: allocates nothing.
void write_transcript(std::size_t end_line);

}  // namespace console
