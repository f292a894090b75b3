// What the progress screen shows: the estimates printed, and what lets a
// refresh do work only where the screen changes. The run keeps one; the
// screen part starts anew when the screen is drawn.
#pragma once

#include <cstdint>
#include <optional>

namespace progress {

struct ProgressShown {
    std::int16_t estimate_11_shown = 0;
    std::int16_t estimate_55_shown = 0;
    int bar_cells = 0;                             // cells drawn from column 15 on
    std::optional<std::uint64_t> elapsed_seconds;  // on row 11, once the line stands there
    bool parked = true;                            // the cursor is at column 1, row 21
};

}  // namespace progress
