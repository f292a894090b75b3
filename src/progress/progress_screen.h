// The full-screen progress display: frame, 50-cell bar, elapsed time and
// the estimates at 11 % and 55 %.
#pragma once

#include <cstdint>

namespace progress {

void draw_progress_screen();
void draw_progress_bar(std::int16_t whole_percentage);

}  // namespace progress
