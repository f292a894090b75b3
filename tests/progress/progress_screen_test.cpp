// The progress screen on the screen model, cell by cell: the fixed screen,
// the bar, the refresh in the cases that matter, and the fast path of the
// pass against the byte-by-byte reference refresh.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "pc_model/screen_model.h"
#include "pc_model/text_decoding.h"
#include "progress/progress_screen.h"
#include "progress/refresh.h"
#include "screen_header/screen_header.h"
#include "screen_fixture.h"

namespace {

using pc_model::blank_cell;
using pc_model::Cell;
using pc_model::default_attribute;
using progress_test::cp437;
using progress_test::screen;
using progress_test::Snapshot;

constexpr pc_model::Attribute yellow = pc_model::default_background | 14;

std::string row_text(int row) { return pc_model::model_row_text(screen(), row); }
const Cell& cell(int column, int row) { return screen().cells[row - 1][column - 1]; }

std::string without_line_feed(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    return std::string(line);
}

class ProgressScreen : public ::testing::Test {
  protected:
    progress::ProgressShown shown;
    std::int64_t input_length = 0;
    void SetUp() override { progress_test::reset_all(); }
    // Refreshes after each of the bytes from + 1 to `to`, as a pass that
    // refreshes after every byte does.
    void refresh_bytes(std::int64_t from, std::int64_t to) {
        for (std::int64_t p = from + 1; p <= to; ++p) progress::refresh_progress(shown, p, input_length);
    }
    void start(std::int64_t length) {
        shown = progress::ProgressShown{};
        input_length = length;
        progress::draw_progress_screen(shown);
    }
};

// The screen the frame table describes, rows 6 to 25, every cell blank in
// the attribute clear screen gave, except the text and frame.
Snapshot expected_fixed_screen() {
    Snapshot shot{};
    for (auto& row : shot.cells) {
        for (auto& c : row) c = blank_cell;
    }
    auto put = [&](int column, int row, char32_t glyph) { shot.cells[row - 1][column - 1].glyph = glyph; };
    auto put_text = [&](int column, int row, std::string_view text) {
        for (const char c : text) put(column++, row, static_cast<char32_t>(c));
    };
    put_text(1, 6, "PLEASE WAIT........");
    put_text(14, 7, "0%");
    put_text(62, 7, "100%");
    const std::vector<int> ticks{20, 25, 30, 35, 40, 45, 50, 55, 60};
    auto frame_row = [&](int row, unsigned left, unsigned fill, unsigned tick, unsigned right) {
        put(14, row, cp437(left));
        for (int column = 15; column <= 64; ++column) put(column, row, fill == ' ' ? U' ' : cp437(fill));
        if (tick != 0) {
            for (const int column : ticks) put(column, row, cp437(tick));
        }
        put(65, row, cp437(right));
    };
    frame_row(8, 0xC9, 0xCD, 0xD1, 0xBB);
    frame_row(9, 0xBA, ' ', 0, 0xBA);
    frame_row(10, 0xCC, 0xCD, 0xCF, 0xB9);
    frame_row(11, 0xBA, ' ', 0, 0xBA);
    frame_row(12, 0xCC, 0xCD, 0, 0xB9);
    frame_row(13, 0xBA, ' ', 0, 0xBA);
    frame_row(14, 0xCC, 0xCD, 0, 0xB9);
    for (int row = 15; row <= 17; ++row) frame_row(row, 0xBA, ' ', 0, 0xBA);
    frame_row(18, 0xC8, 0xCD, 0, 0xBC);
    shot.column = 1;
    shot.row = 21;
    shot.text_attribute = default_attribute;
    return shot;
}

TEST_F(ProgressScreen, FixedScreenMatchesTheLayoutCellByCell) {
    console::out("left over from before\n");
    console::move_cursor(40, 3);
    start(1000);

    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(row_text(2), without_line_feed(screen_header::title_line));
    EXPECT_EQ(row_text(3), std::string("DATE LAST REVISED: ") + screen_header::revision_date);
    const std::string subtitle = screen_header::subtitle;
    const std::size_t split = subtitle.find('\n');
    EXPECT_EQ(row_text(4), subtitle.substr(0, split));
    EXPECT_EQ(row_text(5), without_line_feed(subtitle.substr(split + 1)));

    // Rows 1 to 5 are the header's; the expectation covers them by text.
    Snapshot expected = expected_fixed_screen();
    Snapshot actual = progress_test::take_snapshot();
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < pc_model::screen_columns; ++c) expected.cells[r][c] = actual.cells[r][c];
    }
    EXPECT_EQ(progress_test::compare(expected, actual), "");
    EXPECT_EQ(progress_test::clock_readings, 0);
}

TEST_F(ProgressScreen, BarCellsForWholePercentages) {
    struct Case {
        std::int16_t whole;
        int cells;
    };
    // Halved, rounding down; never past column 64.
    const Case cases[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {33, 16}, {99, 49}, {100, 50}, {130, 50}};
    for (const Case& c : cases) {
        progress_test::reset_all();
        start(100);
        console::move_cursor(7, 3);
        progress::draw_progress_bar(shown, c.whole);
        for (int column = 15; column <= 64; ++column) {
            const bool lit = column < 15 + c.cells;
            EXPECT_EQ(cell(column, 9), lit ? (Cell{cp437(0xDB), yellow, false}) : blank_cell)
                << "whole " << c.whole << " column " << column;
        }
        EXPECT_EQ(cell(65, 9).glyph, cp437(0xBA)) << "whole " << c.whole;
        if (c.cells == 0) {
            // No colour change and no cursor move.
            EXPECT_EQ(screen().text_attribute, default_attribute) << "whole " << c.whole;
            EXPECT_EQ(screen().column, 7);
            EXPECT_EQ(screen().row, 3);
        } else {
            EXPECT_EQ(screen().text_attribute, yellow) << "whole " << c.whole;
            EXPECT_EQ(screen().column, 1);
            EXPECT_EQ(screen().row, 21);
        }
    }
}

int lit_cells() {
    int n = 0;
    for (int column = 15; column <= 64 && cell(column, 9).glyph == cp437(0xDB); ++column) ++n;
    return n;
}
std::string inner(int row) {
    std::string text;
    for (int column = 15; column <= 64; ++column) pc_model::append_utf8(text, cell(column, row).glyph);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Small inputs, refreshed after every byte, each step checked against what
// the display must show then. The clock advances one second per reading,
// so each estimate shows which reading it came from.
TEST_F(ProgressScreen, SmallInputsStepByStep) {
    struct Step {
        std::int64_t after_byte;
        int cells;
        const char* elapsed;
        const char* estimate;  // columns 15 to 64 of row 13
        int cursor_column, cursor_row;
    };
    struct Case {
        std::int64_t length;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        // One byte: 100 % at once; readings 1 s (elapsed), 2 s (x19 = 38 s),
        // 3 s (x2 = 6 s) printed over it, whose last character stays.
        {1, {{1, 50, "Elapsed Time     0 Min  1 Sec", "Estimated Time   0 Min  6 Secc", 44, 13}}},
        {2,
         {{1, 25, "Elapsed Time     0 Min  1 Sec", "Estimated Time   0 Min  38 Sec", 45, 13},
          {2, 50, "Elapsed Time     0 Min  3 Sec", "Estimated Time   0 Min  8 Secc", 44, 13}}},
        // 33.333332 %: 16 cells and the first estimate.
        {3,
         {{1, 16, "Elapsed Time     0 Min  1 Sec", "Estimated Time   0 Min  38 Sec", 45, 13},
          {2, 33, "Elapsed Time     0 Min  3 Sec", "Estimated Time   0 Min  8 Secc", 44, 13},
          {3, 50, "Elapsed Time     0 Min  5 Sec", "Estimated Time   0 Min  8 Secc", 1, 21}}},
        // Exactly 11.0 after the 11th byte, 55.0 after the 55th.
        {100,
         {{1, 0, "Elapsed Time     0 Min  1 Sec", "", 1, 21},
          {10, 5, "Elapsed Time     0 Min  10 Sec", "", 1, 21},
          {11, 5, "Elapsed Time     0 Min  11 Sec", "Estimated Time   3 Min  48 Sec", 45, 13},
          {54, 27, "Elapsed Time     0 Min  55 Sec", "Estimated Time   3 Min  48 Sec", 1, 21},
          {55, 27, "Elapsed Time     0 Min  56 Sec", "Estimated Time   1 Min  54 Sec", 45, 13},
          {100, 50, "Elapsed Time     1 Min  42 Sec", "Estimated Time   1 Min  54 Sec", 1, 21}}},
    };
    for (const Case& c : cases) {
        progress_test::reset_all();
        std::int64_t ms = 0;
        progress_test::clock = [&ms] { return ms += 1000; };
        start(c.length);
        std::int64_t done = 0;
        for (const Step& step : c.steps) {
            refresh_bytes(done, step.after_byte);
            done = step.after_byte;
            const std::string where = "length " + std::to_string(c.length) + " after byte " + std::to_string(done);
            EXPECT_EQ(lit_cells(), step.cells) << where;
            EXPECT_EQ(inner(11), step.elapsed) << where;
            EXPECT_EQ(inner(13), step.estimate) << where;
            EXPECT_EQ(screen().column, step.cursor_column) << where;
            EXPECT_EQ(screen().row, step.cursor_row) << where;
        }
        EXPECT_EQ(shown.estimate_11_shown, 1);
        EXPECT_EQ(shown.estimate_55_shown, 1);
    }
}

TEST_F(ProgressScreen, ShorterElapsedLineLeavesItsLastCharacter) {
    start(1000);
    std::int64_t ms = 59'999;
    progress_test::clock = [&ms] { return ms; };
    refresh_bytes(0, 1);
    EXPECT_EQ(inner(11), "Elapsed Time     0 Min  59 Sec");
    ms = 60'000;
    refresh_bytes(1, 2);
    EXPECT_EQ(inner(11), "Elapsed Time     1 Min  0 Secc");
    // The frame is not touched.
    EXPECT_EQ(cell(65, 11).glyph, cp437(0xBA));
    EXPECT_EQ(cell(14, 11).glyph, cp437(0xBA));
}

// An input whose length could not be known (a pipe): only the elapsed time.
TEST_F(ProgressScreen, UnknownLengthShowsOnlyTheElapsedTime) {
    start(0);
    progress_test::clock = [] { return std::int64_t{125'000}; };
    refresh_bytes(0, 300);
    EXPECT_EQ(lit_cells(), 0);
    EXPECT_EQ(inner(9), "");
    EXPECT_EQ(inner(11), "Elapsed Time     2 Min  5 Sec");
    EXPECT_EQ(inner(13), "");
    EXPECT_EQ(shown.estimate_11_shown, 0);
    EXPECT_EQ(shown.estimate_55_shown, 0);
    EXPECT_EQ(screen().text_attribute, default_attribute);
    EXPECT_EQ(screen().column, 1);
    EXPECT_EQ(screen().row, 21);
}

// An input that grew after its length was taken: full bar, never beyond it.
TEST_F(ProgressScreen, InputGrownPastItsLengthKeepsTheBarInItsFrame) {
    start(10);
    refresh_bytes(0, 25);
    EXPECT_EQ(lit_cells(), 50);
    EXPECT_EQ(cell(65, 9).glyph, cp437(0xBA));
    EXPECT_EQ(cell(66, 9).glyph, U' ');
    EXPECT_EQ(inner(13), "Estimated Time   0 Min  0 Sec");
    EXPECT_EQ(shown.estimate_55_shown, 1);
}

}  // namespace
