/*
 * Reads the system's monotonic clocks as plain counts, so differences between readings measure
 * elapsed time.
 */
#include "console/monotonic_clock.h"

#include <ctime>

namespace console {

long long coarse_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // Rounded down: 2 s and 1999999 ns give 2001.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::uint64_t now_us() {
    // Zeroed first, so a failed read yields 0.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace console
