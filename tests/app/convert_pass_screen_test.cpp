// The pass refreshes only where the screen can change and at block ends.
// Under a clock that moves on only just after such positions (as a real
// clock is seen by a pass whose refreshes come microseconds apart), the
// screen after each of its refreshes must be, cell by cell, the one the
// byte-by-byte refresh gives.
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

#include "app/convert_pass.h"
#include "file_pair/file_stream.h"
#include "progress/progress_screen.h"
#include "app/run_state.h"
#include "reference_percentage.h"
#include "screen_fixture.h"
#include "support/temporary_folder.h"

namespace {

using progress_test::Snapshot;

using progress_test::Shown;
using progress_test::shown_at;

// A run clock that depends on the position only and ticks just after each
// of `ticks`, by uneven steps that cross minutes (lines get shorter and
// longer) and make the estimates differ from reading to reading.
struct TickClock {
    std::vector<std::int64_t> ticks;             // sorted
    std::vector<std::int64_t> ms_after{57'300};  // [k]: after k ticks
    explicit TickClock(std::vector<std::int64_t> at = {}) : ticks(std::move(at)) {
        std::sort(ticks.begin(), ticks.end());
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            ms_after.push_back(ms_after.back() + 400 + static_cast<std::int64_t>(k * 7919 % 3) * 1300 +
                               (k % 17 == 16 ? 540'000 : 0));
        }
    }
    std::int64_t at(std::int64_t position) const {
        return ms_after[static_cast<std::size_t>(std::lower_bound(ticks.begin(), ticks.end(), position) -
                                                 ticks.begin())];
    }
};

std::vector<std::int64_t> change_points(std::int64_t length) {
    std::vector<std::int64_t> points;
    for (std::int64_t p = 1; p <= length; ++p) {
        if (shown_at(p, length) != shown_at(p - 1, length)) points.push_back(p);
    }
    return points;
}

// The reference run: a refresh after every byte; snapshots at `wanted`.
std::map<std::int64_t, Snapshot> reference_run(std::int64_t length, const TickClock& clock,
                                               const std::set<std::int64_t>& wanted) {
    progress_test::reset_all();
    std::int64_t position = 0;
    progress_test::clock = [&clock, &position] { return clock.at(position); };
    progress::ProgressShown shown;
    progress::draw_progress_screen(shown);
    progress_test::ReferenceFlags flags;
    std::map<std::int64_t, Snapshot> shots;
    for (position = 1; position <= length; ++position) {
        progress_test::reference_refresh(position, length, flags);
        if (wanted.count(position) != 0) shots.emplace(position, progress_test::take_snapshot());
    }
    progress_test::clock = [] { return std::int64_t{0}; };  // it refers to this frame's locals
    return shots;
}

// The real pass over real files, with block sizes of the test's choosing.
class RealPass : public test_support::TemporaryFolderTest {
  protected:
    // Runs the pass on `length` bytes read `block` at a time. Returns the
    // screen after each refresh, by the position it refreshed at: each is
    // taken when the next refresh reads the clock at a new position (a
    // refresh reads it before it draws), the last one after the pass.
    std::map<std::int64_t, Snapshot> run_pass(std::int64_t length, std::int64_t block, const TickClock& clock) {
        const std::string input = folder + "/in", output = folder + "/out";
        std::string bytes(static_cast<std::size_t>(length), 'x');
        FILE* file = std::fopen(input.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        progress_test::reset_all();
        // The pass runs on the run record, as the run sequence leaves it:
        // from its start values, the files open, the length taken.
        app::RunState& run = app::run_state;
        run = app::RunState{};
        std::map<std::int64_t, Snapshot> shots;
        std::int64_t last_position = -1;
        progress_test::clock = [&] {
            const std::int64_t position = run.converted;
            if (last_position >= 0 && position != last_position) shots[last_position] = progress_test::take_snapshot();
            last_position = position;
            return clock.at(position);
        };
        EXPECT_TRUE(file_pair::open_input(run.files.input, input, file_pair::Hooks{}));
        EXPECT_TRUE(file_pair::open_output(run.files.output, output, run.files.input, file_pair::Hooks{}, false));
        run.input_length = file_pair::stream_length(run.files.input);
        progress::draw_progress_screen(run.progress);
        app::convert_pass(block);
        if (last_position >= 0) shots[last_position] = progress_test::take_snapshot();
        progress_test::clock = [] { return std::int64_t{0}; };  // it refers to this frame's locals
        file_pair::close_stream(run.files.input);
        file_pair::close_stream(run.files.output);
        EXPECT_EQ(run.current_byte, -1);
        EXPECT_EQ(run.changed_count, static_cast<std::uint64_t>(length));
        return shots;
    }

    // Ticks where the pass must refresh: the changes and the last byte of
    // each block. A pass that skips one shows a stale time or screen.
    void expect_same_screens(std::int64_t length, std::int64_t block) {
        std::vector<std::int64_t> ticks = change_points(length);
        for (std::int64_t end = block; end < length + block; end += block) ticks.push_back(std::min(length, end));
        const TickClock clock(ticks);
        const std::map<std::int64_t, Snapshot> fast = run_pass(length, block, clock);
        ASSERT_FALSE(fast.empty()) << "length " << length << ": no refresh";
        for (const std::int64_t tick : ticks) {
            ASSERT_EQ(fast.count(tick), 1U)
                << "length " << length << ", block " << block << ": no refresh after byte " << tick;
        }
        std::set<std::int64_t> positions;
        for (const auto& [position, shot] : fast) positions.insert(position);
        const std::map<std::int64_t, Snapshot> reference = reference_run(length, clock, positions);
        for (const auto& [position, shot] : fast) {
            ASSERT_EQ(progress_test::compare(reference.at(position), shot), "")
                << "length " << length << ", block " << block << ", after byte " << position;
        }
    }
};

TEST_F(RealPass, SameScreenAsTheByteByByteRefresh) {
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

// Beyond one block of the pass's own size.
TEST_F(RealPass, SameScreenOverFullSizeBlocks) {
    for (const std::int64_t length : {app::pass_block_capacity, 300'001L, 3 * app::pass_block_capacity + 5}) {
        expect_same_screens(length, app::pass_block_capacity);
    }
}

TEST_F(RealPass, EmptyInputLeavesTheFixedScreen) {
    progress_test::reset_all();
    progress::ProgressShown shown;
    progress::draw_progress_screen(shown);
    const Snapshot fixed = progress_test::take_snapshot();
    const auto after = run_pass(0, app::pass_block_capacity, TickClock{});
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(progress_test::compare(fixed, progress_test::take_snapshot()), "");
    EXPECT_EQ(progress_test::clock_readings, 0);
}

}  // namespace
