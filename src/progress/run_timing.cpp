// Run timing's portable part; the clock itself is the system's
// (unix/run_clock.cpp, win/run_clock.cpp).
#include "progress/run_timing.h"

#include <ctime>

#include "console/console.h"

namespace progress {
namespace {

void (*clock_unavailable)() = nullptr;

}  // namespace

void on_clock_unavailable(void (*handler)()) { clock_unavailable = handler; }

std::int64_t ms_between(const timespec& start, const timespec& now) {
    // Whole nanoseconds first: splitting seconds and nanoseconds apart would
    // round a negative nanosecond difference towards zero, i.e. upwards.
    const std::int64_t ns = (static_cast<std::int64_t>(now.tv_sec) - start.tv_sec) * 1'000'000'000 +
                            (static_cast<std::int64_t>(now.tv_nsec) - start.tv_nsec);
    return ns < 0 ? 0 : ns / 1'000'000;
}

std::uint64_t whole_seconds(std::int64_t ms) { return static_cast<std::uint64_t>(ms) / 1000; }

std::uint64_t read_elapsed_seconds(const char* failure_message) {
    const std::int64_t ms = run_clock_ms();
    if (ms == -1) {
        console::out_text(failure_message);
        if (clock_unavailable != nullptr) clock_unavailable();
        return 0;
    }
    return whole_seconds(ms);
}

MinSec split_min_sec(std::uint64_t total_seconds) {
    return {total_seconds / 60, static_cast<std::uint32_t>(total_seconds % 60)};
}

void elapsed_min_sec(std::uint64_t* minutes_out, std::uint32_t* seconds_out) {
    const MinSec split = split_min_sec(read_elapsed_seconds("Preocessor time not available ! \n"));
    *minutes_out = split.minutes;
    *seconds_out = split.seconds;
}

}  // namespace progress
