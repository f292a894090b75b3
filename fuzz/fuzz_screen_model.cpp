// Feeds the screen model arbitrary sequences of console operations and
// checks that the cursor stays on the screen, every cell access stays in the
// grid (the bounds sanitizer sees the cell arrays) and the cursor moves as
// the teletype rules say for plain text.
//
// Input: a stream of operations, each an opcode byte followed by its operands;
// text operands are a length byte (0-63) and that many bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc_model/screen_model.h"

namespace {

using pc_model::ScreenModel;
using pc_model::screen_columns;
using pc_model::screen_rows;

void check(bool condition) {
    if (!condition) std::abort();
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::string_view text() {
        std::size_t length = byte() % 64;
        if (length > size - at) length = size - at;
        const std::string_view piece(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return piece;
    }
};

bool plain_ascii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) return false;
    }
    return true;
}

// Where `count` one-column characters leave the cursor: wrap after column
// 80, and at the bottom the screen scrolls, so the cursor stays on row 25.
void advance(int& column, int& row, std::size_t count) {
    const std::size_t place = static_cast<std::size_t>(row - 1) * screen_columns +
                              static_cast<std::size_t>(column - 1) + count;
    const std::size_t line = place / screen_columns;
    row = static_cast<int>(line < screen_rows ? line : screen_rows - 1) + 1;
    column = static_cast<int>(place % screen_columns) + 1;
}

void check_cursor(const ScreenModel& model) {
    check(model.column >= 1 && model.column <= screen_columns);
    check(model.row >= 1 && model.row <= screen_rows);
}

void check_cells(const ScreenModel& model) {
    check(model.text_attribute <= 0x3FF);
    for (const auto& row : model.cells) {
        for (const pc_model::Cell& cell : row) {
            check(cell.attribute <= 0x3FF);
            check(cell.glyph <= 0x10FFFF);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One model for all inputs (it is large); the reset makes each input start
    // from the same screen, and only reset-cleared parts are ever read.
    static auto* const model = new ScreenModel();
    pc_model::model_reset(*model);
    Reader in{data, size};
    while (in.more()) {
        const int column = model->column;
        const int row = model->row;
        switch (in.byte() % 10) {
            case 0:
                pc_model::model_reset(*model);
                check(model->column == 1 && model->row == 1);
                break;
            case 1:
                pc_model::model_clear(*model);
                check(model->column == 1 && model->row == 1);
                break;
            case 2: {
                const int colour = static_cast<std::int16_t>(in.byte() | in.byte() << 8);
                pc_model::model_set_colour(*model, colour);
                check(model->column == column && model->row == row);
                break;
            }
            case 3: {
                // Mostly near the screen, edges and just outside included.
                const int to_column = static_cast<std::int8_t>(in.byte());
                const int to_row = static_cast<std::int8_t>(in.byte());
                pc_model::model_move(*model, to_column, to_row);
                const bool on_screen = to_column >= 1 && to_column <= screen_columns && to_row >= 1 &&
                                       to_row <= screen_rows;
                check(on_screen ? model->column == to_column && model->row == to_row
                                : model->column == column && model->row == row);
                break;
            }
            case 4: {
                const std::string_view text = in.text();
                // Printed text never rings: a bell byte in it is a glyph.
                const unsigned bells_before = model->pending_bells;
                pc_model::model_print(*model, text);
                check(model->pending_bells == bells_before);
                if (plain_ascii(text)) {
                    int expect_column = column;
                    int expect_row = row;
                    advance(expect_column, expect_row, text.size());
                    check(model->column == expect_column && model->row == expect_row);
                }
                break;
            }
            case 5: {
                const std::string_view text = in.text();
                pc_model::model_write(*model, text);
                // Every byte below 0x80 is one column, control bytes included.
                bool ascii = true;
                for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
                if (ascii) {
                    int expect_column = column;
                    int expect_row = row;
                    advance(expect_column, expect_row, text.size());
                    check(model->column == expect_column && model->row == expect_row);
                }
                break;
            }
            case 6:
                pc_model::model_set_shape(*model, in.byte() % 2 == 0 ? pc_model::CursorShape::hidden
                                                                     : pc_model::CursorShape::normal);
                break;
            case 7:
                model->keep_scrollback = !model->keep_scrollback;
                break;
            case 8: {
                const std::string transcript = pc_model::model_transcript_text(*model);
                check(transcript.empty() || transcript.back() == '\n');
                std::size_t lines = 0;
                for (const char c : transcript) lines += c == '\n' ? 1u : 0u;
                const std::size_t kept = model->scrolled_total < pc_model::scrollback_lines
                                             ? model->scrolled_total
                                             : pc_model::scrollback_lines;
                check(lines <= kept + screen_rows);
                break;
            }
            case 9: {
                const int which = in.byte() % screen_rows + 1;
                const std::string text = pc_model::model_row_text(*model, which);
                check(text.size() <= 4 * screen_columns);
                break;
            }
        }
        check_cursor(*model);
    }
    check_cells(*model);
    return 0;
}
