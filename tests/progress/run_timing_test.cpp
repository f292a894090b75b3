/*
 * Checks the arithmetic that turns two timespec readings into the minutes and seconds of the
 * summary, then the live run clock. The table test chains ms_between, whole_seconds and
 * split_min_sec, while the second test pins down the rounding and the lower limit of ms_between
 * alone. The last test calls take_start_time first, because the elapsed readings after it count
 * from that moment.
 */
#include "progress/run_timing.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

namespace {

timespec at(std::int64_t seconds, long nanoseconds) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = nanoseconds;
    return t;
}

struct SplitCase {
    const char* what;
    timespec start;
    timespec now;
    std::uint64_t minutes;
    std::uint32_t seconds;
};

// From two clock readings to the minutes and seconds the summary shows.
TEST(RunTiming, ElapsedTimeSplitsIntoWholeMinutesAndSeconds) {
    constexpr std::int64_t day = 86'400;
    const SplitCase cases[] = {
        {"nothing elapsed", at(5, 0), at(5, 0), 0, 0},
        {"999 ms", at(5, 0), at(5, 999'999'999), 0, 0},
        {"999 ms across a second boundary", at(5, 600'000'000), at(6, 599'999'999), 0, 0},
        {"1.999 s truncates to 1 s", at(5, 0), at(6, 999'000'000), 0, 1},
        {"59.999 s", at(100, 500'000'000), at(160, 499'000'000), 0, 59},
        {"exactly 60 s", at(100, 500'000'000), at(160, 500'000'000), 1, 0},
        {"2 h 3 min 4.2 s", at(7, 0), at(7 + 2 * 3600 + 3 * 60 + 4, 200'000'000), 123, 4},
        // 2^31 ms is 24.8 days and 2^32 ms 49.7 days: a 32-bit count wraps there.
        {"25 days", at(0, 0), at(25 * day, 0), 25 * 1440, 0},
        {"beyond 2^32 ms", at(1, 0), at(1 + 50 * day + 61, 0), 50 * 1440 + 1, 1},
        {"a year", at(0, 0), at(365 * day + 59, 999'999'999), 365 * 1440, 59},
    };
    // The 59.999 s row has a second difference of 60 and a nanosecond difference of -1'000'000;
    // the borrow must give 59'999 ms, hence 0 minutes and 59 seconds.
    for (const SplitCase& c : cases) {
        const progress::MinSec split = progress::split_min_sec(
            progress::whole_seconds(progress::ms_between(c.start, c.now)));
        EXPECT_EQ(split.minutes, c.minutes) << c.what;
        EXPECT_EQ(split.seconds, c.seconds) << c.what;
    }
}

TEST(RunTiming, MillisecondsTruncateAndNeverGoNegative) {
    EXPECT_EQ(progress::ms_between(at(1, 999'999'999), at(2, 999'000)), 0);  // 0.999 ms
    EXPECT_EQ(progress::ms_between(at(1, 999'999'999), at(2, 999'999)), 1);  // 1.000 ms
    // A start later than the current reading gives 0, not -1000.
    EXPECT_EQ(progress::ms_between(at(10, 0), at(9, 0)), 0);
    EXPECT_EQ(progress::ms_between(at(0, 0), at(3'000'000'000LL, 0)), 3'000'000'000'000LL);
}

TEST(RunTiming, RunClockCountsRealTimeFromTheStart) {
    progress::take_start_time();
    const std::int64_t first = progress::run_clock_ms();
    ASSERT_GE(first, 0);
    EXPECT_LT(first, 1000);
    EXPECT_EQ(progress::read_elapsed_seconds("unused\n"), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // Truncation cannot break the lower bound: if the time grows by at least 120 ms, its whole
    // milliseconds do too.
    const std::int64_t later = progress::run_clock_ms();
    EXPECT_GE(later - first, 120);
    EXPECT_LT(later - first, 5000);
    // Starting at 99 shows that both outputs are written, since the expected value is 0.
    std::uint64_t minutes = 99;
    std::uint32_t seconds = 99;
    progress::elapsed_min_sec(&minutes, &seconds);
    EXPECT_EQ(minutes, 0u);
    EXPECT_EQ(seconds, 0u);
}

}  // namespace
