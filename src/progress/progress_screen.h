// The full-screen progress display: frame, 50-cell bar, elapsed time and
// the estimates at 11 % and 55 %.
#pragma once

#include <cstdint>

namespace progress {

void draw_progress_screen();
void draw_progress_bar(std::int16_t whole_percentage);
// The refresh after a byte: reads the input stream's position and length
// from the run record. With a length of 0 (an input whose size cannot be
// known) it shows only the elapsed time; past the length it shows 100 %.
void refresh_progress();
// The smallest position after `position` at which a refresh can show more
// than a new elapsed time (a bar cell or an estimate); refreshes between
// `position` and it would only redraw what the screen already holds.
// INT64_MAX when nothing but the time can change any more.
std::int64_t next_refresh_position(std::int64_t position, std::int64_t input_length);

}  // namespace progress
