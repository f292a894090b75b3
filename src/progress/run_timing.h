// Run timing: real time since process start, in whole seconds and as
// minutes and seconds. An unavailable clock is told to the program, which
// ends the run.
#pragma once

#include <cstdint>
#include <ctime>

namespace progress {

struct MinSec {
    std::uint64_t minutes;  // not folded into hours
    std::uint32_t seconds;  // 0 to 59
};

// What runs when no clock can be had, after the caller's message: the
// program's abnormal end, which does not return. Without one (a test of
// this library alone) the reading counts as 0 s.
void on_clock_unavailable(void (*handler)());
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
// `failure_message` on standard output and calls the handler.
std::uint64_t read_elapsed_seconds(const char* failure_message);
MinSec split_min_sec(std::uint64_t total_seconds);
// Minutes and seconds since the start; on an unavailable clock the same,
// with its own message.
void elapsed_min_sec(std::uint64_t* minutes_out, std::uint32_t* seconds_out);

}  // namespace progress
