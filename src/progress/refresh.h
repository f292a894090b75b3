// The progress screen's refresh after a byte.
#pragma once

#include <cstdint>

#include "progress/progress_shown.h"

namespace progress {

// The screen for `position` bytes read of `input_length`, over what
// `shown` says the screen shows. With a length of 0 (an input whose size
// cannot be known) it shows only the elapsed time; past the length it
// shows 100 %.
void refresh_progress(ProgressShown& shown, std::int64_t position, std::int64_t input_length);

}  // namespace progress
