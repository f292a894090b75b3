#include "progress/run_timing.h"

#include <cstdlib>
#include <ctime>

#include <unistd.h>

#include "console/console.h"

namespace progress {
namespace {
timespec start_time{};
}

void take_start_time() { ::clock_gettime(CLOCK_MONOTONIC, &start_time); }

std::int64_t run_clock_ms() {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return -1;
    return (now.tv_sec - start_time.tv_sec) * 1000 + (now.tv_nsec - start_time.tv_nsec) / 1000000;
}

std::uint64_t read_elapsed_seconds(const char* failure_message) {
    const std::int64_t ms = run_clock_ms();
    if (ms == -1) {
        console::out_text(failure_message);
        abnormal_end();
    }
    return static_cast<std::uint64_t>(ms) / 1000;
}

MinSec split_min_sec(std::uint64_t total_seconds) {
    return {total_seconds / 60, static_cast<std::uint32_t>(total_seconds % 60)};
}

void elapsed_min_sec(std::uint64_t* minutes_out, std::uint32_t* seconds_out) {
    const MinSec split = split_min_sec(read_elapsed_seconds("Preocessor time not available ! \n"));
    *minutes_out = split.minutes;
    *seconds_out = split.seconds;
}

void abnormal_end() {
    console::leave();
    static constexpr char message[] = "Abnormal program termination\r\n";
    [[maybe_unused]] const auto ignored = ::write(2, message, sizeof message - 1);
    std::_Exit(3);
}

}  // namespace progress
