// Shared by the progress screen tests: the process-wide screen model, a
// scripted run clock, snapshots compared cell by cell, and the reference
// refresh written step by step from the definition of the display (the
// percentage from reference_percentage.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pc_model/screen_model.h"

namespace progress_test {

// The scripted clock: every run clock reading calls `clock` (milliseconds).
extern std::function<std::int64_t()> clock;
extern int clock_readings;

// The screen as the tests see it.
pc_model::ScreenModel& screen();
// Blank model, clock at 0.
void reset_all();

struct Snapshot {
    pc_model::Cell cells[pc_model::screen_rows][pc_model::screen_columns];
    int column;
    int row;
    pc_model::Attribute text_attribute;
};
Snapshot take_snapshot();
// Empty when equal; otherwise where and how they differ first.
std::string compare(const Snapshot& expected, const Snapshot& actual);

// The refresh after a byte exactly as defined, byte by byte, with its own
// estimate flags; reads the same clock through the product's timing.
struct ReferenceFlags {
    std::int16_t estimate_11_shown = 0;
    std::int16_t estimate_55_shown = 0;
};
void reference_refresh(std::int64_t position, std::int64_t input_length, ReferenceFlags& flags);

// Glyph of a code page 437 byte, as the frame table names it.
char32_t cp437(unsigned byte);

}  // namespace progress_test
