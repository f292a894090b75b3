// What a refresh at a position shows besides the time, from first
// principles (division first, product second, in double, kept as float),
// independent of the product's own arithmetic.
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
