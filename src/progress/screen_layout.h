// Where everything stands on the progress screen: the frame, the bar, the
// time lines and the cursor's parking place (columns and rows from 1).
#pragma once

namespace progress {

// The frame: columns 14 to 65, rows 8 to 18, behind a margin of 13 blanks;
// the scale's ticks at every fifth column from 20 to 60.
inline constexpr int frame_left = 14;
inline constexpr int frame_width = 52;
inline constexpr int frame_margin = frame_left - 1;
inline constexpr int first_tick_column = 20;
inline constexpr int last_tick_column = 60;
inline constexpr int tick_spacing = 5;

// The bar: 50 cells on row 9 from column 15, one for every two percent.
inline constexpr int bar_cells = 50;
inline constexpr int bar_row = 9;
inline constexpr int bar_first_column = frame_left + 1;

// The elapsed time and the estimate, each on a row of its own.
inline constexpr int line_column = 15;
inline constexpr int elapsed_row = 11;
inline constexpr int estimate_row = 13;

// Where a refresh leaves the cursor.
inline constexpr int park_column = 1;
inline constexpr int park_row = 21;

}  // namespace progress
