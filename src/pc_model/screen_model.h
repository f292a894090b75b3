// The PC's text screen as data: 80x25 cells of character and attribute,
// the shared cursor, the text attribute, the cursor shape, and the lines
// that scrolled off the top (kept for the transcript, in a bounded ring).
// Pure functions over the record; the presenter shows it, the transcript
// writes it as plain lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc_model/character_set.h"
#include "pc_model/screen_size.h"

namespace pc_model {

// Attribute: the PC byte (foreground bits 0-3, background 4-6, blink 7)
// plus two marks for "the terminal's own colour", which is what the
// attribute found at start stands for.
using Attribute = std::uint16_t;
inline constexpr Attribute default_foreground = 0x100;
inline constexpr Attribute default_background = 0x200;
inline constexpr Attribute default_attribute = default_foreground | default_background;

// No default values: the cells of the console's record, kept from process
// start, need no writing then (some 8 us and eight pages of a short run's
// start). A model is blank once model_reset or model_clear has run.
struct Cell {
    char32_t glyph;
    Attribute attribute;
    bool written;  // by text or a console write since the last clear (blanks too)
    // Equal when they show the same: whether written matters only to the transcript.
    friend bool operator==(const Cell& a, const Cell& b) { return a.glyph == b.glyph && a.attribute == b.attribute; }
};
inline constexpr Cell blank_cell{U' ', default_attribute, false};

inline constexpr std::size_t scrollback_lines = 500;

// The values with a start first and the arrays after them: the console
// record's start then writes one page of it, not three.
struct ScreenModel {
    int column = 1;  // shared cursor, from 1
    int row = 1;
    Attribute text_attribute = default_attribute;
    CursorShape shape = CursorShape::normal;
    std::size_t scrolled_total = 0;  // lines kept since the ring was emptied
    bool keep_scrollback = false;
    // The row (from 1) from which the text has flowed since the last move
    // or clear: the lines printed one after another, as the closing ones.
    int flow_row = 1;
    unsigned pending_bells = 0;
    bool changed = false;  // set by every change the presenter must show
    Cell cells[screen_rows][screen_columns];
    // Lines that scrolled off, oldest first in ring order; only while
    // keep_scrollback is set (the owned screen).
    char32_t scrollback[scrollback_lines][screen_columns];
    unsigned char scrollback_length[scrollback_lines];  // columns up to the last written cell
};

void model_reset(ScreenModel& model);
// Every cell blank in the text attribute, cursor to 1,1.
void model_clear(ScreenModel& model);
// Foreground and blink replaced, background kept.
void model_set_colour(ScreenModel& model, int colour);
// Positions off the screen are ignored.
void model_move(ScreenModel& model, int column, int row);
// Standard output and standard error text, as the PC's teletype prints it:
// CR, LF as CR+LF, backspace (not past column 1), tab to the next multiple
// of 8; wrap after column 80; scroll at the bottom. The cells keep their
// attribute. Other control bytes show as their CP437 glyphs, the bell too:
// only a file name can bring one, and a name's bytes never act on the
// terminal (the speaker's beep rings it, speaker.cpp).
void model_print(ScreenModel& model, std::string_view text);
// Console write: one column per character, every byte a glyph, in the text
// attribute; wraps and scrolls like model_print.
void model_write(ScreenModel& model, std::string_view text);
void model_set_shape(ScreenModel& model, CursorShape shape);

// Plain-text transcript: the scrolled-off lines, then the screen rows up
// to the cursor's and any below it that hold text; each line up to its
// last written cell (written blanks stay, cells never written after them
// go); "\n" ends each line; the characters in `set`. `sink` gets the
// text in pieces; no allocation, so it may run in a signal handler. Its lines are numbered from 0 since the scrollback
// was last emptied: screen row r is line scrolled_total + r - 1. Lines before `first_line` are left out (they were
// written before), and so are lines from `end_line` on.
using TranscriptSink = void (*)(void* context, const char* bytes, std::size_t length);
inline constexpr std::size_t transcript_end = static_cast<std::size_t>(-1);
void model_transcript(const ScreenModel& model, CharacterSet set, TranscriptSink sink, void* context,
                      std::size_t first_line = 0, std::size_t end_line = transcript_end);
// True when row `row` (from 1) holds a written cell.
bool row_written(const ScreenModel& model, int row);
// The number of the line after the transcript's last.
std::size_t model_end_line(const ScreenModel& model);
// The number of the cursor's row's line: the lines before it are complete.
std::size_t model_cursor_line(const ScreenModel& model);
std::string model_transcript_text(const ScreenModel& model);
// Row `row` (from 1) as UTF-8, trailing blanks dropped (for tests).
std::string model_row_text(const ScreenModel& model, int row);

}  // namespace pc_model
