// What the progress screen shows of the refresh so far, so that a refresh
// does work only where the screen changes. Reset when the screen is drawn.
#pragma once

#include <cstdint>
#include <optional>

namespace progress {

struct ShownState {
    int bar_cells = 0;                             // cells drawn from column 15 on
    std::optional<std::uint64_t> elapsed_seconds;  // on row 11, once the line stands there
    bool parked = true;                            // the cursor is at column 1, row 21
};

extern ShownState shown_state;

}  // namespace progress
