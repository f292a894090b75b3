#include "pc_model/presenter.h"

#include "pc_model/terminal_sequences.h"
#include "pc_model/text_decoding.h"

namespace pc_model {
namespace {

const TerminalSequences& sequences(const TerminalView& view) { return terminal_sequences(view.dialect); }

void move_to(TerminalView& view, int row, int column, std::string& frame) {
    if (view.cursor_row == row && view.cursor_column == column) return;
    char sequence[max_cursor_sequence];
    frame.append(sequence, sequences(view).put_cursor_address(sequence, row, column));
    view.cursor_row = row;
    view.cursor_column = column;
}

// The model holds no control characters; should one slip in, the terminal
// gets a blank rather than a byte that acts on it.
char32_t terminal_glyph(char32_t glyph) { return glyph < 0x20 || glyph == 0x7F ? U' ' : glyph; }

Attribute visible_attribute(Attribute attribute, bool colour) {
    return colour ? attribute : static_cast<Attribute>(default_attribute | (attribute & 0x80));
}

// What the terminal can show of an attribute: nothing where its dialect
// has none, blink alone where its kind has no colours.
Attribute shown_attribute(const TerminalView& view, Attribute attribute, bool colour) {
    if (sequences(view).put_attribute == nullptr) return default_attribute;
    return visible_attribute(attribute, colour && view.colours > 0);
}

void put_attribute(const TerminalView& view, Attribute attribute, std::string& frame) {
    const auto put = sequences(view).put_attribute;
    if (put == nullptr) return;
    char sequence[max_cursor_sequence];
    frame.append(sequence, put(sequence, attribute, view.colours));
}

// A short stretch of unchanged cells on the same row costs fewer bytes
// written again than a cursor move.
void bridge_gap(const Cell* model_row, TerminalView& view, int row, int column, bool colour, std::string& frame) {
    const int from = view.cursor_column;
    if (view.cursor_row != row || from < 0 || column <= from || column - from > 4) return;
    for (int c = from; c < column; ++c) {
        if (shown_attribute(view, model_row[c].attribute, colour) != view.attribute) return;
    }
    for (int c = from; c < column; ++c) {
        append_glyph(frame, view.character_set, terminal_glyph(view.cells[row][c].glyph));
    }
    view.cursor_column = column;
}

// The terminal's rows `lines` up, by line feeds at its last row: the
// lines that leave its top go to its history as they stand.
void scroll_terminal(TerminalView& view, int lines, std::string& frame) {
    if (view.attribute != default_attribute) {
        put_attribute(view, default_attribute, frame);
        view.attribute = default_attribute;
    }
    move_to(view, view.terminal_rows - 1, 0, frame);
    frame.append(static_cast<std::size_t>(lines), '\n');
    view.cursor_row = view.terminal_rows - 1;
    view.cursor_column = 0;
    const int kept = view.terminal_rows < screen_rows ? view.terminal_rows : screen_rows;
    for (int r = 0; r < kept; ++r) {
        for (int c = 0; c < screen_columns; ++c)
            view.cells[r][c] = r + lines < kept ? view.cells[r + lines][c] : blank_cell;
    }
}

}  // namespace

void view_resize(TerminalView& view, int columns, int rows) {
    view.terminal_columns = columns > 0 ? columns : screen_columns;
    view.terminal_rows = rows > 0 ? rows : screen_rows;
    view.valid = false;
}

void view_invalidate(TerminalView& view) { view.valid = false; }

void view_scroll(TerminalView& view, int top) {
    top = top < 0 ? 0 : top >= screen_rows ? screen_rows - 1 : top;
    if (top == view.top) return;
    view.top = top;
    // In place, the next frame scrolls the terminal down, or redraws up.
    if (view.use_alternate) view.valid = false;
}

std::string sgr_sequence(Attribute attribute, bool colour, int colours) {
    char sequence[max_cursor_sequence];
    return {sequence, terminal_sequences(TerminalDialect::ansi)
                          .put_attribute(sequence, visible_attribute(attribute, colour && colours > 0), colours)};
}

void render_frame(const ScreenModel& model, TerminalView& view, bool colour, std::string& frame) {
    const TerminalSequences& dialect = sequences(view);
    if (!view.alternate) {
        if (view.use_alternate) frame += dialect.enter_alternate;
        view.alternate = true;
        view.valid = false;
    }
    if (view.valid && !view.use_alternate) {
        // Signed: a model whose count went back (a new owned screen) redraws.
        const long long lines = static_cast<long long>(model.scrolled_total) -
                                static_cast<long long>(view.scrolled_seen) + (view.top - view.shown_top);
        if (lines > 0) {
            scroll_terminal(view, static_cast<int>(lines < view.terminal_rows ? lines : view.terminal_rows), frame);
        } else if (lines < 0) {
            view.valid = false;
        }
    }
    view.scrolled_seen = model.scrolled_total;
    view.shown_top = view.top;
    if (!view.valid) {
        frame += dialect.clear;
        for (auto& row : view.cells) {
            for (auto& cell : row) cell = blank_cell;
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
            if (want.glyph == shown.glyph &&
                shown_attribute(view, want.attribute, colour) == shown_attribute(view, shown.attribute, colour)) {
                continue;
            }
            bridge_gap(model.cells[r + view.top], view, r, c, colour, frame);
            move_to(view, r, c, frame);
            const Attribute attribute = shown_attribute(view, want.attribute, colour);
            if (attribute != view.attribute) {
                put_attribute(view, attribute, frame);
                view.attribute = attribute;
            }
            append_glyph(frame, view.character_set, terminal_glyph(want.glyph));
            shown = want;
            // At the terminal's last column the cursor waits to wrap: its
            // place is no longer sure.
            if (++view.cursor_column >= view.terminal_columns) view.cursor_column = -1;
        }
    }
    const int row = model.row - 1 - view.top;
    const int column = model.column - 1;
    const bool show = model.shape == CursorShape::normal && row >= 0 && row < rows && column < columns;
    if (show) move_to(view, row, column, frame);
    // A dialect or kind without cursor visibility shows it always.
    if (!dialect.hide_cursor.empty() && view.cursor_visibility && view.cursor_visible != (show ? 1 : 0)) {
        frame += show ? dialect.show_cursor : dialect.hide_cursor;
        view.cursor_visible = show ? 1 : 0;
    }
    if (model.pending_bells > 0) frame += '\a';
}

}  // namespace pc_model
