#include "screen_fixture.h"

#include <cstdio>

#include "console/console.h"
#include "pc_model/text_decoding.h"
#include "progress/run_timing.h"
#include "reference_percentage.h"

// The run clock of the product, replaced for the test program.
std::int64_t progress::run_clock_ms() {
    // Counted before the call, so a scripted clock can read the number of the current reading, 1
    // for the first after a reset.
    ++progress_test::clock_readings;
    return progress_test::clock();
}

namespace progress_test {

std::function<std::int64_t()> clock = [] { return std::int64_t{0}; };
int clock_readings = 0;

// The estimate flags belong to the caller and are not reset here; a repeated reference run needs
// fresh ReferenceFlags.
void reset_all() {
    pc_model::model_reset(screen());
    clock = [] { return std::int64_t{0}; };
    clock_readings = 0;
}

Snapshot take_snapshot() {
    Snapshot shot{};
    const pc_model::ScreenModel& model = screen();
    for (int r = 0; r < pc_model::screen_rows; ++r) {
        for (int c = 0; c < pc_model::screen_columns; ++c) shot.cells[r][c] = model.cells[r][c];
    }
    shot.column = model.column;
    shot.row = model.row;
    shot.text_attribute = model.text_attribute;
    return shot;
}

// Reports one difference only: cells row by row first, then the cursor, then the text attribute.
// Cell indices start at 0 and are printed plus 1, while the cursor is printed as stored.
std::string compare(const Snapshot& expected, const Snapshot& actual) {
    char text[200];
    for (int r = 0; r < pc_model::screen_rows; ++r) {
        for (int c = 0; c < pc_model::screen_columns; ++c) {
            const pc_model::Cell& want = expected.cells[r][c];
            const pc_model::Cell& got = actual.cells[r][c];
            if (want == got) continue;
            std::snprintf(text, sizeof text,
                          "cell column %d row %d: expected U+%04X attribute %#x, got U+%04X attribute %#x", c + 1,
                          r + 1, static_cast<unsigned>(want.glyph), want.attribute, static_cast<unsigned>(got.glyph),
                          got.attribute);
            return text;
        }
    }
    if (expected.column != actual.column || expected.row != actual.row) {
        std::snprintf(text, sizeof text, "cursor: expected column %d row %d, got column %d row %d", expected.column,
                      expected.row, actual.column, actual.row);
        return text;
    }
    if (expected.text_attribute != actual.text_attribute) {
        std::snprintf(text, sizeof text, "text attribute: expected %#x, got %#x", expected.text_attribute,
                      actual.text_attribute);
        return text;
    }
    return {};
}

namespace {

void reference_bar(int n) {
    if (n <= 0) return;
    console::set_text_colour(14);
    for (int column = 15; column <= 14 + n; ++column) {
        console::move_cursor(column, 9);
        console::console_write("\xDB");
    }
    console::move_cursor(1, 21);
}

}  // namespace

void reference_refresh(std::int64_t position, std::int64_t input_length, ReferenceFlags& flags) {
    const Shown shown = shown_at(position, input_length);
    reference_bar(shown.cells);
    std::uint64_t s = progress::read_elapsed_seconds("Processor time not available ! \n");
    console::move_cursor(15, 11);
    console::out("Elapsed Time     %d Min  %d Sec", static_cast<int>(s / 60), static_cast<int>(s % 60));
    console::move_cursor(1, 21);
    if (shown.estimate_11 && flags.estimate_11_shown == 0) {
        s = progress::read_elapsed_seconds("Processor time not available ! \n");
        const std::uint32_t estimate = static_cast<std::uint32_t>(s) * 19u;
        console::move_cursor(15, 13);
        console::out("Estimated Time   %d Min  %d Sec", static_cast<int>(estimate / 60),
                     static_cast<int>(estimate % 60));
        flags.estimate_11_shown = 1;
    }
    if (shown.estimate_55 && flags.estimate_55_shown == 0) {
        s = progress::read_elapsed_seconds("Processor time not available ! \n");
        const std::uint32_t estimate = static_cast<std::uint32_t>(s) * 2u;
        console::move_cursor(15, 13);
        console::out("Estimated Time   %d Min  %d Sec", static_cast<int>(estimate / 60),
                     static_cast<int>(estimate % 60));
        flags.estimate_55_shown = 1;
    }
}

char32_t cp437(unsigned byte) { return pc_model::cp437_glyph(static_cast<std::uint8_t>(byte)); }

}  // namespace progress_test
