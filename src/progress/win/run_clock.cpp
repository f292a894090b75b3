// The run clock on Windows: the performance counter, which runs at a fixed
// rate from boot and is not moved by a change of the wall clock.
#include <windows.h>

#include "progress/run_timing.h"

namespace progress {
namespace {

LARGE_INTEGER start_count{};
LARGE_INTEGER counts_per_second{};
bool start_known = false;  // without a start time no elapsed time can be had

}  // namespace

void take_start_time() {
    start_known = QueryPerformanceFrequency(&counts_per_second) != 0 && counts_per_second.QuadPart > 0 &&
                  QueryPerformanceCounter(&start_count) != 0;
}

// Not weak, as on Linux: the PE linker does not take a weak definition out
// of an archive. A test program puts a scripted clock in its place by
// defining run_clock_ms itself and calling nothing else of this file,
// which is then never linked in.
std::int64_t run_clock_ms() {
    LARGE_INTEGER now{};
    if (!start_known || QueryPerformanceCounter(&now) == 0) return -1;
    const std::int64_t counts = now.QuadPart - start_count.QuadPart;
    if (counts < 0) return 0;
    // Whole seconds and the rest apart, so that counts * 1000 cannot overflow.
    const std::int64_t rate = counts_per_second.QuadPart;
    return counts / rate * 1000 + counts % rate * 1000 / rate;
}

}  // namespace progress
