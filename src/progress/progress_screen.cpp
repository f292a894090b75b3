#include "progress/progress_screen.h"

#include <array>

#include "console/console.h"
#include "progress/percentage.h"
#include "progress/screen_layout.h"
#include "screen_header/screen_header.h"

namespace progress {
namespace {

// Code page 437 frame characters.
constexpr char double_horizontal = '\xCD';
constexpr char double_vertical = '\xBA';
constexpr char full_block = '\xDB';

constexpr std::array<char, bar_cells> full_blocks = [] {
    std::array<char, bar_cells> blocks{};
    blocks.fill(full_block);
    return blocks;
}();

// The margin's blanks, the frame's columns, a line feed, the terminating zero.
using FrameLine = std::array<char, frame_margin + frame_width + 2>;

// One row of the frame: edge characters in its first and last column,
// `fill` between them and, where `tick` is not zero, `tick` at the scale's
// tick columns.
constexpr FrameLine frame_line(char left, char fill, char tick, char right) {
    FrameLine line{};
    for (int i = 0; i < frame_margin; ++i) line[static_cast<std::size_t>(i)] = ' ';
    for (int column = frame_left; column < frame_left + frame_width; ++column) {
        char c = fill;
        if (column == frame_left) c = left;
        else if (column == frame_left + frame_width - 1) c = right;
        else if (tick != 0 && column >= first_tick_column && column <= last_tick_column &&
                 (column - first_tick_column) % tick_spacing == 0)
            c = tick;
        // cppcheck-suppress containerOutOfBounds ; FrameLine holds 67 characters (false positive)
        line[static_cast<std::size_t>(column - 1)] = c;
    }
    // cppcheck-suppress containerOutOfBounds
    line[frame_margin + frame_width] = '\n';
    // cppcheck-suppress containerOutOfBounds
    line[frame_margin + frame_width + 1] = '\0';
    return line;
}

constexpr FrameLine top_edge = frame_line('\xC9', double_horizontal, '\xD1', '\xBB');
constexpr FrameLine inner_row = frame_line(double_vertical, ' ', 0, double_vertical);
constexpr FrameLine tick_divider = frame_line('\xCC', double_horizontal, '\xCF', '\xB9');
constexpr FrameLine divider = frame_line('\xCC', double_horizontal, 0, '\xB9');
constexpr FrameLine bottom_edge = frame_line('\xC8', double_horizontal, 0, '\xBC');

// Rows 8 to 18, top to bottom.
// Laid out by hand.
// clang-format off
constexpr std::array<const FrameLine*, 11> frame_rows{
    &top_edge, &inner_row, &tick_divider, &inner_row, &divider, &inner_row,
    &divider,  &inner_row, &inner_row,    &inner_row, &bottom_edge,
};
// clang-format on

}  // namespace

void draw_progress_screen(ProgressShown& shown) {
    shown.bar_cells = 0;
    shown.elapsed_seconds.reset();
    shown.parked = true;
    console::clear_screen();
    screen_header::print_header();
    console::out("PLEASE WAIT........\n");
    console::out("             0%%                                              100%%\n");
    for (const FrameLine* line : frame_rows) console::out_text(line->data());
    console::out("\n\n");
}

void draw_progress_bar(ProgressShown& shown, std::int16_t whole_percentage) {
    int cells = bar_cell_count(whole_percentage);
    if (cells <= 0) return;
    if (cells > bar_cells) cells = bar_cells;  // never past column 64
    console::set_text_colour(14);
    // Nothing but the bar writes on its row during the pass, so a cell once
    // drawn stays: only the new ones are written, in one piece.
    if (cells > shown.bar_cells) {
        console::move_cursor(bar_first_column + shown.bar_cells, bar_row);
        console::console_write("%.*s", cells - shown.bar_cells, full_blocks.data());
        shown.bar_cells = cells;
    }
    console::move_cursor(park_column, park_row);
}

}  // namespace progress
