// Run timing: real time since process start, in whole seconds and as
// minutes and seconds. An unavailable clock ends the process (status 3).
#pragma once

#include <cstdint>

namespace progress {

struct MinSec {
    std::uint64_t minutes;
    std::uint32_t seconds;  // 0 to 59
};

// Process start-up: takes the start time of the run clock.
void take_start_time();
// Milliseconds of real time since the start time, or -1 when no time can be had.
std::int64_t run_clock_ms();
// Whole seconds since the start; on an unavailable clock prints
// `failure_message` and ends the process abnormally.
std::uint64_t read_elapsed_seconds(const char* failure_message);
MinSec split_min_sec(std::uint64_t total_seconds);
void elapsed_min_sec(std::uint64_t* minutes_out, std::uint32_t* seconds_out);
// Abnormal end: "Abnormal program termination\r\n" on standard error, status 3,
// no at-exit routines.
[[noreturn]] void abnormal_end();

}  // namespace progress
