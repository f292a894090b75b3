#include "progress/refresh_positions.h"

#include <cstdint>
#include <limits>

#include "progress/percentage.h"

namespace progress {
namespace {

// What a refresh at `position` can show besides the time: the bar's cell
// count and which estimate thresholds have been reached. Each part only
// grows with the position, because every step of the stored percentage
// (conversion, division, product, rounding to single precision) keeps order.
struct ScreenKey {
    int cells;
    bool past_11;
    bool past_55;
    bool operator==(const ScreenKey&) const = default;
};

ScreenKey screen_key(std::int64_t position, std::int64_t input_length) {
    const float percentage = stored_percentage(position, input_length);
    return {bar_cell_count(whole_percentage(percentage)), percentage >= estimate_11_threshold,
            percentage >= estimate_55_threshold};
}

}  // namespace

std::int64_t next_refresh_position(std::int64_t position, std::int64_t input_length) {
    constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
    // An unknown length shows only the time; at or past the length (and
    // where the stored percentage already reads 100) nothing else changes.
    if (input_length <= 0 || position >= input_length) return never;
    const ScreenKey now = screen_key(position, input_length);
    if (screen_key(input_length, input_length) == now) return never;
    // The key at `low` equals `now`, the key at `high` differs.
    std::int64_t low = position;
    std::int64_t high = input_length;
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        if (screen_key(middle, input_length) == now) low = middle;
        else high = middle;
    }
    return high;
}

}  // namespace progress
