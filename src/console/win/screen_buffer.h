// The screen on a console screen buffer of the program's own (internal to
// src/console): the model's cells and the PC's attributes written with
// WriteConsoleOutputW at the frame rate, the found buffer given back at
// the end; off a console, the screen as plain lines. screen_buffer.cpp,
// which also defines console.h's present_if_due and present_if_changed
// (present_before_io: frame_pacing.cpp).
#pragma once

#include <cstddef>

#include <windows.h>

#include "pc_model/screen_model.h"

namespace console {

// The console attribute of a model attribute: the PC's sixteen colours
// are the console's own bits; "the terminal's own colour" is the found
// buffer's (`found`); blink, which the console has not, is left out (its
// bit would be a bright background). Without colour: `found` throughout.
WORD console_attribute(pc_model::Attribute attribute, bool colour, WORD found);
// Row `row` (from 1) of the model as console cells, UTF-16 (a glyph
// beyond it as '?').
void row_cells(const pc_model::ScreenModel& model, int row, bool colour, WORD found,
               CHAR_INFO (&cells)[pc_model::screen_columns]);

// True while frames go to the console.
bool presenting_on_console();
// The first clear screen: the screen is owned from now on; on a console
// our buffer is made active.
void take_screen();
// The next frame, at once.
void present_now();
// Off the console (a file or a pipe): the owned screen's complete lines
// not yet written, as plain text.
void write_plain_so_far();
// The owned screen's lines from the first not yet written, as plain text.
void write_transcript();
// Line mode: the found buffer's cursor as the model has it.
void sync_line_cursor();
// Puts back what was taken (the active buffer, the input mode, the found
// buffer's cursor, the output code page); idempotent. Also runs from the
// unhandled-exception filter.
void give_console_back();

}  // namespace console
