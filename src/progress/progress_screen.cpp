// Placeholder until the progress screen lands: draws nothing.
#include "progress/progress_screen.h"

namespace progress {

void draw_progress_screen() {}
void draw_progress_bar(std::int16_t) {}
void refresh_progress() {}
std::int64_t next_refresh_position(std::int64_t position, std::int64_t) { return position + (1 << 30); }

}  // namespace progress
