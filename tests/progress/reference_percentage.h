// What a refresh at a position shows besides the time, typed again from
// the definition (division first, product second, in double, kept as
// float) apart from the product's percentage.h. An oracle for other
// functions only: where the screen next changes (refresh_positions_test)
// and the pass's refreshes (convert_pass_screen_test, through the reference
// refresh). It is no test of the formula itself, which it only restates:
// progress_screen_test pins that by known values (33.333332 % is 16 cells,
// the estimates at exactly 11 and 55 %), so a slip typed into both copies
// still shows.
#pragma once

#include <cstdint>

namespace progress_test {

struct Shown {
    int cells;
    bool estimate_11;
    bool estimate_55;
    bool operator==(const Shown&) const = default;
};

inline Shown shown_at(std::int64_t position, std::int64_t length) {
    const float percentage = static_cast<float>(static_cast<double>(position) / static_cast<double>(length) * 100.0);
    const auto whole = static_cast<std::int16_t>(percentage);
    return {whole >> 1, percentage >= 11.0f, percentage >= 55.0f};
}

}  // namespace progress_test
