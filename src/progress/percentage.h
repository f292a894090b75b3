// The percentage of the input read, as the refresh computes and stores it,
// and what the screen shows of it. Shared by the refresh and by the search
// for the next position where the screen changes, so both agree exactly.
#pragma once

#include <cstdint>

#include "progress/screen_layout.h"

namespace progress {

inline constexpr float estimate_11_threshold = 11.0f;
inline constexpr float estimate_55_threshold = 55.0f;

// Division first, then the product, in double; kept in single precision.
// Only for a known length (above 0). An input that has grown past its
// measured length counts as complete: the bar never runs past its frame.
inline float stored_percentage(std::int64_t position, std::int64_t input_length) {
    if (position >= input_length) return 100.0f;
    return static_cast<float>(static_cast<double>(position) / static_cast<double>(input_length) * 100.0);
}

// Truncated toward zero; the stored value lies within 0 to 100.
inline std::int16_t whole_percentage(float percentage) { return static_cast<std::int16_t>(percentage); }

// One cell stands for two percent; halved with the sign kept.
inline int bar_cell_count(std::int16_t whole) { return whole >> 1; }

}  // namespace progress
