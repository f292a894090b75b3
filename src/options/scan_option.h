// The command-line option scanner: one option per call, clusters behind one
// switch character, attached or detached option arguments.
#pragma once

namespace options {

struct OptionScanState {
    int arg_index = 1;              // argument being read, or the next to read
    int report_errors = 1;          // non-zero: a rejection writes a report line
    const char* arg_pos = nullptr;  // next letter inside a cluster; none between arguments
    char switch_char = '-';
    const char* option_arg = nullptr;  // argument of the letter just returned
};

extern OptionScanState option_scan_state;

// Next option letter (as an unsigned character code), '?' for a rejected
// option, or -1 when the options have ended.
int scan_option(int argc, const char* const argv[], const char* option_spec);

}  // namespace options
