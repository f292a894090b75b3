// Run timing: real time since process start, in whole seconds and as
// minutes and seconds. An unavailable clock ends the process (status 3).
#pragma once

#include <cstdint>
#include <ctime>

namespace progress {

struct MinSec {
    std::uint64_t minutes;  // not folded into hours
    std::uint32_t seconds;  // 0 to 59
};

// Process start-up: takes the start time of the run clock.
void take_start_time();
// Milliseconds of real time since the start time, or -1 when no time can be
// had. Monotonic: a change of the wall clock does not move it. 64 bits, so a
// run of any length reports its real length.
std::int64_t run_clock_ms();
// Whole milliseconds from `start` to `now`, truncated.
std::int64_t ms_between(const timespec& start, const timespec& now);
// Milliseconds to whole seconds, truncated (never rounded up).
std::uint64_t whole_seconds(std::int64_t ms);
// Whole seconds since the start; on an unavailable clock prints
// `failure_message` on standard output and ends the process abnormally.
std::uint64_t read_elapsed_seconds(const char* failure_message);
MinSec split_min_sec(std::uint64_t total_seconds);
// Minutes and seconds since the start; ends the process abnormally, with
// its own message, on an unavailable clock.
void elapsed_min_sec(std::uint64_t* minutes_out, std::uint32_t* seconds_out);
// Abnormal end: the terminal is given back, "Abnormal program termination\r\n"
// goes straight to standard error, status 3, no at-exit routines.
[[noreturn]] void abnormal_end();

}  // namespace progress
