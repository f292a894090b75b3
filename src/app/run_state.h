// The run record: one for the whole process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "file_pair/file_stream.h"

namespace run_record {

using file_pair::FileStream;

// What the progress screen shows: the estimates printed, and what lets a
// refresh do work only where the screen changes. The progress screen
// keeps it; the screen part starts anew when the screen is drawn.
struct ProgressShown {
    std::int16_t estimate_11_shown = 0;
    std::int16_t estimate_55_shown = 0;
    int bar_cells = 0;                             // cells drawn from column 15 on
    std::optional<std::uint64_t> elapsed_seconds;  // on row 11, once the line stands there
    bool parked = true;                            // the cursor is at column 1, row 21
};

struct RunState {
    std::string input_name;  // any length the system accepts
    std::string output_name;
    std::int16_t delete_input = 0;
    std::int16_t beep_on_exit = 0;
    std::int16_t display_on = 1;
    ProgressShown progress;
    std::uint64_t changed_count = 0;  // 64-bit: files of 4 GiB and more count right
    std::int64_t input_length = 0;
    FileStream input_stream;
    FileStream output_stream;
    std::int16_t current_byte = 0;  // last byte read; -1 once the pass met the end
    int output_standard_fd = -1;    // 1 or 2: the copy goes to that standard descriptor as it is
};

extern RunState run_state;

}  // namespace run_record
