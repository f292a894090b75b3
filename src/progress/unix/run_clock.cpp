// The run clock on Linux: the monotonic clock, from the start time taken
// at process start-up.
#include <ctime>

#include "progress/run_timing.h"

namespace progress {
namespace {

timespec start_time{};
bool start_known = false;  // without a start time no elapsed time can be had

}  // namespace

void take_start_time() { start_known = ::clock_gettime(CLOCK_MONOTONIC, &start_time) == 0; }

// Weak, so that a test program can put a scripted clock in its place.
[[gnu::weak]] std::int64_t run_clock_ms() {
    timespec now{};
    if (!start_known || ::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return -1;
    return ms_between(start_time, now);
}

}  // namespace progress
