// The full-screen progress display: frame, 50-cell bar, elapsed time and
// the estimates at 11 % and 55 %. What it shows is kept in `shown`
// (progress_shown.h); the refresh is in refresh.h.
#pragma once

#include <cstdint>

#include "progress/progress_shown.h"

namespace progress {

// The start: clears the screen and draws the header, the scale and the
// frame; `shown`'s screen part starts anew (the estimates' flags stay).
void draw_progress_screen(ProgressShown& shown);
// The bar for a whole percentage: a cell for every two percent.
void draw_progress_bar(ProgressShown& shown, std::int16_t whole_percentage);

}  // namespace progress
