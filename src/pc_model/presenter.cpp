/*
 * Compares the wanted cells with a record of what the terminal shows and emits escape sequences
 * and glyphs for the differences alone. TerminalView is that record: its cells, cursor and
 * attribute are updated as the bytes are appended, so frames have to reach the terminal whole and
 * in order. Resizing, scrolling and invalidating emit nothing and clear `valid`; the next
 * render_frame then clears the screen and starts from a known state.
 */
#include "pc_model/presenter.h"

#include <cstdio>

#include "pc_model/text_decoding.h"

namespace pc_model {
namespace {

// PC colour order (blue 1, green 2, cyan 3, red 4, magenta 5, brown 6)
// against ANSI's (red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void move_to(TerminalView& view, int row, int column, std::string& frame) {
    // An unknown cursor is -1 and matches no target, so it gets an absolute move.
    if (view.cursor_row == row && view.cursor_column == column) return;
    char sequence[24];
    const int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
    frame.append(sequence, static_cast<std::size_t>(length));
    view.cursor_row = row;
    view.cursor_column = column;
}

// The model holds no control characters; should one slip in, the terminal
// gets a blank rather than a byte that acts on it.
char32_t terminal_glyph(char32_t glyph) { return glyph < 0x20 || glyph == 0x7F ? U' ' : glyph; }

Attribute visible_attribute(Attribute attribute, bool colour) {
    return colour ? attribute : static_cast<Attribute>(default_attribute | (attribute & 0x80));
}

// A short stretch of unchanged cells on the same row costs fewer bytes
// written again than a cursor move.
void bridge_gap(const Cell* model_row, TerminalView& view, int row, int column, bool colour, std::string& frame) {
    // The cells between were found unchanged on the way here, so their old glyphs can be sent
    // again: on the top row, going from column 10 to 13 takes three glyphs instead of the seven
    // bytes of ESC[1;14H. Cells in another attribute would need an SGR sequence as well, which
    // rules the shortcut out.
    const int from = view.cursor_column;
    if (view.cursor_row != row || from < 0 || column <= from || column - from > 4) return;
    for (int c = from; c < column; ++c) {
        if (visible_attribute(model_row[c].attribute, colour) != view.attribute) return;
    }
    for (int c = from; c < column; ++c) {
        append_glyph(frame, view.character_set, terminal_glyph(view.cells[row][c].glyph));
    }
    view.cursor_column = column;
}

}  // namespace

void view_resize(TerminalView& view, int columns, int rows) {
    view.terminal_columns = columns > 0 ? columns : screen_columns;
    view.terminal_rows = rows > 0 ? rows : screen_rows;
    view.valid = false;
}

void view_invalidate(TerminalView& view) { view.valid = false; }

void view_scroll(TerminalView& view, int top) {
    // Clamped so that at least one model row stays in view.
    top = top < 0 ? 0 : top >= screen_rows ? screen_rows - 1 : top;
    if (top == view.top) return;
    view.top = top;
    view.valid = false;
}

std::string sgr_sequence(Attribute attribute, bool colour) {
    attribute = visible_attribute(attribute, colour);
    // Each sequence starts with a reset, so it does not depend on the attribute before it. For
    // 0x1E without the default flags, foreground 14 gives ;93 and background 1 gives ;44.
    std::string sequence = "\x1b[0";
    if (attribute & 0x80) sequence += ";5";
    if (!(attribute & default_foreground)) {
        const int foreground = attribute & 0x0F;
        sequence += (foreground & 8) ? ";9" : ";3";
        sequence += static_cast<char>('0' + ansi_colour[foreground & 7]);
    }
    if (!(attribute & default_background)) {
        sequence += ";4";
        sequence += static_cast<char>('0' + ansi_colour[(attribute >> 4) & 7]);
    }
    sequence += 'm';
    return sequence;
}

void render_frame(const ScreenModel& model, TerminalView& view, bool colour, std::string& frame) {
    if (!view.alternate) {
        if (view.use_alternate) frame += "\x1b[?1049h";
        view.alternate = true;
        view.valid = false;
    }
    if (!view.valid) {
        // The reset comes first because many terminals clear with the current background colour.
        frame += "\x1b[0m\x1b[H\x1b[2J";
        for (auto& row : view.cells) {
            for (auto& cell : row) cell = Cell{};
        }
        view.cursor_row = 0;
        view.cursor_column = 0;
        view.attribute = default_attribute;
        view.valid = true;
    }
    const int rows = view.terminal_rows < screen_rows - view.top ? view.terminal_rows : screen_rows - view.top;
    const int columns = view.terminal_columns < screen_columns ? view.terminal_columns : screen_columns;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const Cell& want = model.cells[r + view.top][c];
            Cell& shown = view.cells[r][c];
            // With colour off both sides lose their colours, so a change of colour alone sends
            // nothing.
            if (want.glyph == shown.glyph &&
                visible_attribute(want.attribute, colour) == visible_attribute(shown.attribute, colour)) {
                continue;
            }
            bridge_gap(model.cells[r + view.top], view, r, c, colour, frame);
            move_to(view, r, c, frame);
            const Attribute attribute = visible_attribute(want.attribute, colour);
            if (attribute != view.attribute) {
                frame += sgr_sequence(attribute, colour);
                view.attribute = attribute;
            }
            append_glyph(frame, view.character_set, terminal_glyph(want.glyph));
            shown = want;
            // At the terminal's last column the cursor waits to wrap: its
            // place is no longer sure.
            if (++view.cursor_column >= view.terminal_columns) view.cursor_column = -1;
        }
    }
    // Model positions count from 1; a cursor row scrolled off above comes out negative and is
    // hidden.
    const int row = model.row - 1 - view.top;
    const int column = model.column - 1;
    const bool show = model.shape == CursorShape::normal && row >= 0 && row < rows && column < columns;
    if (show) move_to(view, row, column, frame);
    if (view.cursor_visible != (show ? 1 : 0)) {
        frame += show ? "\x1b[?25h" : "\x1b[?25l";
        view.cursor_visible = show ? 1 : 0;
    }
    // Several pending bells ring once, and the count stays as it is: the model is const here.
    if (model.pending_bells > 0) frame += '\a';
}

}  // namespace pc_model
