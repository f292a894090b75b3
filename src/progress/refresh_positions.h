// Where the next refresh of the progress screen can show something new.
#pragma once

#include <cstdint>

namespace progress {

// The smallest position after `position` at which a refresh can show more
// than a new elapsed time (a bar cell or an estimate); refreshes between
// `position` and it would only redraw what the screen already holds.
// INT64_MAX when nothing but the time can change any more.
std::int64_t next_refresh_position(std::int64_t position, std::int64_t input_length);

}  // namespace progress
