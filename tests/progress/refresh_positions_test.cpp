// The positions where the screen can change, checked against the
// percentage computed byte by byte as the refresh defines it.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "progress/refresh_positions.h"
#include "reference_percentage.h"

namespace {

constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

using progress_test::Shown;
using progress_test::shown_at;

// Walks every byte of inputs of 1 to 3000 bytes: each returned position is
// the first byte at which something besides the time changes.
TEST(NextRefreshPosition, StopsExactlyWhereTheScreenChangesForEveryLengthUpTo3000) {
    for (std::int64_t length = 1; length <= 3000; ++length) {
        std::int64_t position = 0;
        Shown before = shown_at(0, length);
        int stops = 0;
        for (;;) {
            const std::int64_t next = progress::next_refresh_position(position, length);
            ASSERT_GT(next, position) << "length " << length;
            const std::int64_t last_same = next == never ? length : next - 1;
            for (std::int64_t p = position + 1; p <= last_same; ++p) {
                ASSERT_EQ(shown_at(p, length), before) << "length " << length << " byte " << p << " skipped";
            }
            if (next == never) break;
            ASSERT_LE(next, length) << "length " << length;
            const Shown after = shown_at(next, length);
            ASSERT_NE(after, before) << "length " << length << " stop at " << next << " changes nothing";
            before = after;
            position = next;
            ++stops;
        }
        // 50 cells, two thresholds: at most 52 changes.
        EXPECT_LE(stops, 52) << "length " << length;
        EXPECT_EQ(before, (Shown{50, true, true})) << "length " << length;
    }
}

// Files of 4 GiB and more: the search must hold with 64-bit positions,
// where walking every byte is out of reach; the byte before each stop still
// shows the old screen and the stop the new one.
TEST(NextRefreshPosition, HoldsForLengthsBeyond32Bits) {
    const std::vector<std::int64_t> lengths{4294967295LL,        4294967296LL,    4294967297LL, 6000000001LL,
                                            (1LL << 40) + 12345, (1LL << 53) + 3, never / 2};
    for (const std::int64_t length : lengths) {
        std::int64_t position = 0;
        Shown before = shown_at(0, length);
        while (true) {
            const std::int64_t next = progress::next_refresh_position(position, length);
            if (next == never) break;
            ASSERT_GT(next, position);
            ASSERT_LE(next, length);
            ASSERT_EQ(shown_at(next - 1, length), before) << "length " << length << " stop " << next;
            const Shown after = shown_at(next, length);
            ASSERT_NE(after, before) << "length " << length << " stop " << next;
            before = after;
            position = next;
        }
        EXPECT_EQ(before, (Shown{50, true, true})) << "length " << length;
    }
}

TEST(NextRefreshPosition, KnownStops) {
    struct Case {
        std::int64_t position, length, expected;
    };
    const Case cases[] = {
        {0, 100, 2},                                           // 2 % draws the first cell
        {10, 100, 11},                                         // 11 % brings the first estimate, with no new cell
        {54, 100, 55},                                         // 55 % brings the second
        {98, 100, 100}, {0, 1, 1},         {0, 3, 1},          // 33.333332 %: 16 cells at once
        {0, 0, never},                                         // unknown length: only the time changes
        {5, 0, never},  {100, 100, never}, {150, 100, never},  // grown past its length
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progress::next_refresh_position(c.position, c.length), c.expected)
            << "position " << c.position << " length " << c.length;
    }
}

}  // namespace
