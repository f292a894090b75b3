// The progress screen's refresh after a byte.
#pragma once

namespace progress {

// Reads the input stream's position and length from the run record. With a
// length of 0 (an input whose size cannot be known) it shows only the
// elapsed time; past the length it shows 100 %.
void refresh_progress();

}  // namespace progress
