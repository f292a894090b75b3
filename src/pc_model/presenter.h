// Shows the screen model on a terminal: each frame is the difference
// between the model and what the terminal shows, as one byte string. Pure:
// the caller writes the bytes.
#pragma once

#include <string>

#include "pc_model/character_set.h"
#include "pc_model/screen_model.h"
#include "pc_model/terminal_kinds.h"

namespace pc_model {

// What the terminal shows of the model, as far as the presenter knows.
struct TerminalView {
    Cell cells[screen_rows][screen_columns];
    int terminal_columns = screen_columns;
    int terminal_rows = screen_rows;
    bool alternate = false;     // the screen has been taken (the alternate one where there is one)
    bool use_alternate = true;  // false: the terminal has none, the screen is drawn in place
    bool valid = false;         // false: the next frame redraws everything
    int cursor_row = -1;        // terminal cursor, from 0; -1 when unknown
    int cursor_column = -1;
    Attribute attribute = default_attribute;          // the terminal's current SGR
    int cursor_visible = -1;                          // 1, 0, or -1 when unknown
    CharacterSet character_set = CharacterSet::utf8;  // what the terminal shows
    int top = 0;                                      // the model's row (from 0) on the terminal's first row
    TerminalDialect dialect = TerminalDialect::ansi;  // the sequences it reads
    int colours = 16;                                 // its kind's (terminal_kinds.h); 0: none sent
    // Drawn in place: the model's scrolled lines and top at the last frame.
    std::size_t scrolled_seen = 0;
    int shown_top = 0;
    bool cursor_visibility = true;  // its kind hides and shows the cursor
    bool automatic_margins = true;  // its kind wraps a line at the window's edge
};

// A new terminal size: the model's top left part that fits is shown.
void view_resize(TerminalView& view, int columns, int rows);
// The model's rows from `top` (from 0) on are shown; a change redraws,
// except that drawn in place a view that goes down scrolls the terminal.
void view_scroll(TerminalView& view, int top);
// The next frame redraws the whole screen (resize, continue after a stop).
void view_invalidate(TerminalView& view);

// The ANSI (SGR) sequence that selects `attribute` on a kind of
// `colours`; without colour only blink survives (for NO_COLOR).
std::string sgr_sequence(Attribute attribute, bool colour, int colours = 16);

// Appends to `frame` the bytes that turn the view into the model, enters
// the alternate screen first if needed (where there is one; else the
// first frame clears the screen and draws in place, and rows that move up,
// the model scrolled or the view gone down, move up on the terminal by
// line feeds at its last row, never drawn twice), rings the model's
// pending bells, and leaves the cursor where the model has it (hidden
// when the model's shape is hidden or the cursor is off the terminal).
// In the view's dialect (terminal_sequences.h): what the dialect lacks,
// attributes or the cursor's visibility, is not sent, nor what the kind's
// entry lacks (colours, the bright ones, the cursor's visibility).
void render_frame(const ScreenModel& model, TerminalView& view, bool colour, std::string& frame);

}  // namespace pc_model
