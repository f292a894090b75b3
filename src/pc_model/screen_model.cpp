/*
 * Keeps the PC's text screen as cells with a cursor and turns it into plain lines. model_print and
 * model_write place characters through put_glyph, which wraps into line_feed; at the bottom row
 * that calls scroll_up, which moves the cells up and, when scrollback is kept, saves the top row
 * in a ring. model_transcript reads the ring and then the cells, with scrolled_total numbering the
 * lines across both.
 */
#include "pc_model/screen_model.h"

#include "pc_model/text_decoding.h"

namespace pc_model {
namespace {

void scroll_up(ScreenModel& model, Attribute fill) {
    if (model.keep_scrollback) {
        // With 500 lines counted, the next goes to slot 500 % 500 = 0, over the oldest. While
        // scrollback is off, the top row is lost and the count stands still.
        const std::size_t slot = model.scrolled_total % scrollback_lines;
        char32_t* line = model.scrollback[slot];
        unsigned char length = 0;
        for (int c = 0; c < screen_columns; ++c) {
            line[c] = model.cells[0][c].glyph;
            if (model.cells[0][c].written) length = static_cast<unsigned char>(c + 1);
        }
        model.scrollback_length[slot] = length;
        ++model.scrolled_total;
    }
    for (int r = 1; r < screen_rows; ++r) {
        for (int c = 0; c < screen_columns; ++c) model.cells[r - 1][c] = model.cells[r][c];
    }
    for (int c = 0; c < screen_columns; ++c) model.cells[screen_rows - 1][c] = Cell{U' ', fill, false};
    // The flowed text moved up a row, so its first row follows, stopping at 1 once that text
    // begins above the screen.
    if (model.flow_row > 1) --model.flow_row;
}

// The scrolled-in row takes the attribute of the cell under the cursor, as
// the PC's teletype does.
void line_feed(ScreenModel& model) {
    if (model.row < screen_rows) {
        ++model.row;
        return;
    }
    // Both callers set the column to 1 first, so the fill comes from the bottom row's first cell,
    // read before the rows move.
    const int column = model.column <= screen_columns ? model.column : screen_columns;
    scroll_up(model, model.cells[model.row - 1][column - 1].attribute);
}

void put_glyph(ScreenModel& model, char32_t glyph, const Attribute* attribute) {
    Cell& cell = model.cells[model.row - 1][model.column - 1];
    cell.glyph = glyph;
    cell.written = true;
    if (attribute != nullptr) cell.attribute = *attribute;
    // Wraps as soon as column 80 is filled, so a line feed right after 80 characters from column 1
    // leaves an empty row.
    if (++model.column > screen_columns) {
        model.column = 1;
        line_feed(model);
    }
}

}  // namespace

void model_reset(ScreenModel& model) {
    // Set before model_clear, which fills the cells with it; changed is cleared last because
    // model_clear sets it.
    model.text_attribute = default_attribute;
    model_clear(model);
    model.shape = CursorShape::normal;
    model.scrolled_total = 0;
    model.keep_scrollback = false;
    model.pending_bells = 0;
    model.changed = false;
}

void model_clear(ScreenModel& model) {
    for (auto& row : model.cells) {
        for (auto& cell : row) cell = Cell{U' ', model.text_attribute, false};
    }
    model.column = 1;
    model.row = 1;
    model.flow_row = 1;
    model.changed = true;
}

void model_set_colour(ScreenModel& model, int colour) {
    const auto pc = static_cast<Attribute>(colour & 0x8F);
    // Bits 4-6 of colour are ignored, and the mark for the terminal's own foreground goes: 0x300
    // with colour 0x1E gives 0x200 | 0x0E = 0x20E.
    model.text_attribute = static_cast<Attribute>((model.text_attribute & (0x70 | default_background)) | pc);
}

void model_move(ScreenModel& model, int column, int row) {
    if (column < 1 || column > screen_columns || row < 1 || row > screen_rows) return;
    model.column = column;
    model.row = row;
    model.flow_row = row;
    model.changed = true;
}

void model_print(ScreenModel& model, std::string_view text) {
    if (text.empty()) return;
    model.changed = true;
    for_each_character(text, [&](char32_t glyph) {
        switch (glyph) {
            case U'\r':
                model.column = 1;
                break;
            case U'\n':
                model.column = 1;
                line_feed(model);
                break;
            case U'\b':
                if (model.column > 1) --model.column;
                break;
            case U'\t':
                // Writes at least one space, over what the cells held: from column 1 or 8 the
                // cursor ends at 9, and from 80 the wrap to column 1 ends the loop.
                do put_glyph(model, U' ', nullptr);
                while (model.column % 8 != 1);
                break;
            default:
                put_glyph(model, screen_glyph(glyph), nullptr);
                break;
        }
    });
}

void model_write(ScreenModel& model, std::string_view text) {
    if (text.empty()) return;
    model.changed = true;
    const Attribute attribute = model.text_attribute;
    for_each_character(text, [&](char32_t glyph) { put_glyph(model, screen_glyph(glyph), &attribute); });
}

void model_set_shape(ScreenModel& model, CursorShape shape) {
    if (model.shape == shape) return;
    model.shape = shape;
    model.changed = true;
}

namespace {

// The transcript goes out in pieces of a fixed buffer: no allocation, so
// that a fatal signal's handler can write it.
struct LineWriter {
    TranscriptSink sink;
    void* context;
    CharacterSet set;
    char buffer[512];
    std::size_t used;
};

void writer_flush(LineWriter& writer) {
    if (writer.used > 0) writer.sink(writer.context, writer.buffer, writer.used);
    writer.used = 0;
}

// One line up to `end` columns.
template <typename GlyphAt>
void writer_line(LineWriter& writer, int end, GlyphAt glyph_at) {
    for (int c = 0; c < end; ++c) {
        // A glyph takes up to 4 bytes: at 508 used it still fits, at 509 the buffer is sent first.
        if (writer.used + 4 > sizeof writer.buffer) writer_flush(writer);
        writer.used += encode_glyph(writer.set, glyph_at(c), writer.buffer + writer.used);
    }
    if (writer.used + 1 > sizeof writer.buffer) writer_flush(writer);
    writer.buffer[writer.used++] = '\n';
}

// Columns up to the row's last written cell; 0 when nothing was written.
int written_length(const ScreenModel& model, int r) {
    int end = screen_columns;
    while (end > 0 && !model.cells[r][end - 1].written) --end;
    return end;
}

// The screen rows, from the top, that are lines of the transcript: those
// above the cursor's (a line feed or a move left them), and below it the
// rows up to the last that holds text.
int transcript_rows(const ScreenModel& model) {
    // The cursor's own row counts only when it holds text: a cursor on row 5 with nothing from
    // there down gives 4, text on row 7 gives 7, and empty rows between become empty lines.
    for (int r = screen_rows; r > model.row - 1; --r) {
        if (written_length(model, r - 1) > 0) return r;
    }
    return model.row - 1;
}

}  // namespace

void model_transcript(const ScreenModel& model, CharacterSet set, TranscriptSink sink, void* context,
                      std::size_t first_line, std::size_t end_line) {
    LineWriter writer{sink, context, set, {}, 0};
    const std::size_t kept = model.scrolled_total < scrollback_lines ? model.scrolled_total : scrollback_lines;
    std::size_t k = model.scrolled_total - kept;
    if (k < first_line) k = first_line;
    for (; k < model.scrolled_total && k < end_line; ++k) {
        const char32_t* line = model.scrollback[k % scrollback_lines];
        writer_line(writer, model.scrollback_length[k % scrollback_lines], [line](int c) { return line[c]; });
    }
    const int last = transcript_rows(model);
    for (int r = 0; r < last; ++r) {
        const std::size_t number = model.scrolled_total + static_cast<std::size_t>(r);
        if (number < first_line) continue;
        if (number >= end_line) break;
        const Cell* row = model.cells[r];
        writer_line(writer, written_length(model, r), [row](int c) { return row[c].glyph; });
    }
    // Sends the tail, since writer_line sends only when the buffer runs out of room.
    writer_flush(writer);
}

bool row_written(const ScreenModel& model, int row) { return written_length(model, row - 1) > 0; }

std::size_t model_end_line(const ScreenModel& model) {
    return model.scrolled_total + static_cast<std::size_t>(transcript_rows(model));
}

std::size_t model_cursor_line(const ScreenModel& model) {
    return model.scrolled_total + static_cast<std::size_t>(model.row - 1);
}

std::string model_transcript_text(const ScreenModel& model) {
    std::string text;
    model_transcript(
        model, CharacterSet::utf8,
        [](void* context, const char* bytes, std::size_t length) {
            static_cast<std::string*>(context)->append(bytes, length);
        },
        &text);
    return text;
}

// Drops trailing written blanks too, which the transcript keeps; row must be on the screen, as it
// is not checked.
std::string model_row_text(const ScreenModel& model, int row) {
    std::string text;
    for (const Cell& cell : model.cells[row - 1]) append_utf8(text, cell.glyph);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace pc_model
