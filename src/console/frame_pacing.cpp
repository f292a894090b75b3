// The frames' pace around the pass's reads and writes, the same on every
// system: an input or output that kept the program waiting brings the
// screen up to date at once, else a frame waits for its interval.
#include "console/console.h"
#include "console/console_state.h"
#include "console/monotonic_clock.h"

namespace console {

void present_before_io() {
    const long long now = coarse_ms();
    const bool waited = now - console_state.last_io_ms >= frame_interval_ms;
    console_state.last_io_ms = now;
    if (waited) {
        present_if_changed();
    } else {
        present_if_due();
    }
}

}  // namespace console
