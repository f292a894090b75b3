// The pass refreshes only where the screen can change and at block ends.
// Under a clock that ticks only at such positions (as a real clock is seen
// by a pass that refreshes every few milliseconds), the screen must be,
// cell by cell, the one the byte-by-byte refresh gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/run_sequence.h"
#include "progress/progress_screen.h"
#include "run_record/file_stream.h"
#include "run_record/run_state.h"
#include "reference_percentage.h"
#include "screen_fixture.h"

namespace {

using progress_test::Snapshot;

using progress_test::Shown;
using progress_test::shown_at;

// A run clock that depends on the position only and ticks at `ticks`,
// by uneven steps that cross minutes (lines get shorter and longer) and
// make the estimates differ from reading to reading.
struct TickClock {
    std::vector<std::int64_t> ticks;       // sorted
    std::vector<std::int64_t> ms_after{57'300};  // [k]: after k ticks
    explicit TickClock(std::vector<std::int64_t> at = {}) : ticks(std::move(at)) {
        std::sort(ticks.begin(), ticks.end());
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            ms_after.push_back(ms_after.back() + 400 + static_cast<std::int64_t>(k * 7919 % 3) * 1300 +
                               (k % 17 == 16 ? 540'000 : 0));
        }
    }
    std::int64_t at(std::int64_t position) const {
        return ms_after[static_cast<std::size_t>(std::upper_bound(ticks.begin(), ticks.end(), position) - ticks.begin())];
    }
};

std::vector<std::int64_t> change_points(std::int64_t length) {
    std::vector<std::int64_t> points;
    for (std::int64_t p = 1; p <= length; ++p) {
        if (shown_at(p, length) != shown_at(p - 1, length)) points.push_back(p);
    }
    return points;
}

void use_clock(const TickClock& clock) {
    progress_test::clock = [&clock] { return clock.at(run_record::run_state.input_stream.position); };
}

// The reference run: a refresh after every byte; snapshots at `wanted`.
std::map<std::int64_t, Snapshot> reference_run(std::int64_t length, const TickClock& clock,
                                               const std::set<std::int64_t>& wanted) {
    progress_test::reset_all();
    use_clock(clock);
    run_record::run_state.input_length = length;
    progress::draw_progress_screen();
    progress_test::ReferenceFlags flags;
    std::map<std::int64_t, Snapshot> shots;
    for (std::int64_t p = 1; p <= length; ++p) {
        run_record::run_state.input_stream.position = p;
        progress_test::reference_refresh(p, length, flags);
        if (wanted.count(p) != 0) shots.emplace(p, progress_test::take_snapshot());
    }
    return shots;
}

// The pass's loop over a block, with a block size of our choosing.
std::map<std::int64_t, Snapshot> fast_run(std::int64_t length, std::int64_t block, const TickClock& clock) {
    progress_test::reset_all();
    use_clock(clock);
    run_record::RunState& run = run_record::run_state;
    run.input_length = length;
    progress::draw_progress_screen();
    std::map<std::int64_t, Snapshot> shots;
    while (run.input_stream.position < length) {
        const std::int64_t block_end = std::min(length, run.input_stream.position + block);
        bool first_stretch = true;
        while (run.input_stream.position < block_end) {
            std::int64_t next = progress::next_refresh_position(run.input_stream.position, length);
            if (first_stretch) next = std::min(next, run.input_stream.position + 1);
            first_stretch = false;
            run.input_stream.position = std::min(block_end, next);
            progress::refresh_progress();
            shots[run.input_stream.position] = progress_test::take_snapshot();
        }
    }
    return shots;
}

void expect_same_screens(std::int64_t length, std::int64_t block) {
    // Ticks where the pass refreshes: the changes, the first byte and the
    // last of each block.
    std::vector<std::int64_t> ticks = change_points(length);
    for (std::int64_t start = 0; start < length; start += block) {
        ticks.push_back(start + 1);
        ticks.push_back(std::min(length, start + block));
    }
    const TickClock clock(ticks);
    const std::map<std::int64_t, Snapshot> fast = fast_run(length, block, clock);
    std::set<std::int64_t> positions;
    for (const auto& [position, shot] : fast) positions.insert(position);
    const std::map<std::int64_t, Snapshot> reference = reference_run(length, clock, positions);
    ASSERT_EQ(reference.size(), fast.size());
    ASSERT_EQ(fast.rbegin()->first, length) << "no refresh after the last byte";
    for (const auto& [position, shot] : fast) {
        ASSERT_EQ(progress_test::compare(reference.at(position), shot), "")
            << "length " << length << ", block " << block << ", after byte " << position;
    }
}

TEST(FastPath, SameScreenAsTheByteByByteRefresh) {
    std::vector<std::int64_t> lengths;
    for (std::int64_t length = 1; length <= 260; ++length) lengths.push_back(length);
    // Around the lengths where 11 % and 55 % fall on a byte exactly.
    for (std::int64_t hundreds = 300; hundreds <= 2000; hundreds += 100) {
        for (const std::int64_t delta : {-1, 0, 1}) lengths.push_back(hundreds + delta);
    }
    for (const std::int64_t length : {1023, 1024, 2047, 2731, 3001}) lengths.push_back(length);
    for (const std::int64_t length : lengths) {
        // A block per length that varies, and one block for the whole input.
        expect_same_screens(length, 1 + length % 37);
        expect_same_screens(length, length);
    }
}

// The real pass over real files, for lengths within a block and beyond.
class RealPass : public ::testing::Test {
protected:
    std::string directory;
    void SetUp() override {
        char pattern[] = "/tmp/tarnoval-progress-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    // Runs the pass on `length` bytes and returns the screen it leaves.
    Snapshot run_pass(std::int64_t length, const TickClock& clock) {
        const std::string input = directory + "/in", output = directory + "/out";
        std::string bytes(static_cast<std::size_t>(length), 'x');
        FILE* file = std::fopen(input.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        progress_test::reset_all();
        use_clock(clock);
        run_record::RunState& run = run_record::run_state;
        EXPECT_TRUE(run_record::open_input(run.input_stream, input));
        EXPECT_TRUE(run_record::open_output(run.output_stream, output));
        run.input_length = run_record::stream_length(run.input_stream);
        progress::draw_progress_screen();
        app::convert_pass();
        run_record::close_stream(run.input_stream);
        run_record::close_stream(run.output_stream);
        EXPECT_EQ(run.current_byte, -1);
        EXPECT_EQ(run.changed_count, static_cast<std::uint64_t>(length));
        return progress_test::take_snapshot();
    }
};

TEST_F(RealPass, SameScreenAsTheByteByByteRefresh) {
    for (const std::int64_t length : {1, 2, 3, 100, 101, 999, 4096, 300'001}) {
        const TickClock clock(change_points(length));
        const Snapshot fast = run_pass(length, clock);
        const auto reference = reference_run(length, clock, {length});
        EXPECT_EQ(progress_test::compare(reference.at(length), fast), "") << "length " << length;
    }
}

TEST_F(RealPass, EmptyInputLeavesTheFixedScreen) {
    progress_test::reset_all();
    run_record::run_state.input_length = 0;
    progress::draw_progress_screen();
    const Snapshot fixed = progress_test::take_snapshot();
    const Snapshot after = run_pass(0, TickClock{});
    EXPECT_EQ(progress_test::compare(fixed, after), "");
    EXPECT_EQ(progress_test::clock_readings, 0);
}

}  // namespace
