// The run record: one for the whole process.
#pragma once

#include <cstdint>
#include <string>

#include "file_pair/file_pair.h"
#include "progress/progress_shown.h"

namespace app {

struct RunState {
    std::string input_name;  // any length the system accepts
    std::string output_name;
    std::int16_t delete_input = 0;
    std::int16_t beep_on_exit = 0;
    std::int16_t display_on = 1;
    progress::ProgressShown progress;
    std::uint64_t changed_count = 0;  // 64-bit: files of 4 GiB and more count right
    std::int64_t input_length = 0;
    std::int64_t converted = 0;  // bytes of the input converted so far: where the screen stands
    file_pair::FilePair files;
    std::int16_t current_byte = 0;  // last byte read; -1 once the pass met the end
    int output_standard_fd = -1;    // 1 or 2: the copy goes to that standard descriptor as it is
};

extern RunState run_state;

}  // namespace app
