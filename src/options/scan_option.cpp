#include "options/scan_option.h"

#include <cerrno>
#include <cstring>

#include "console/console.h"

namespace options {

OptionScanState option_scan_state;

namespace {

// The system's switch character. DOS could be asked for another one; on
// Linux it is always '-'.
char system_switch_char() { return '-'; }

int end_of_scan(OptionScanState& state) {
    state.arg_pos = nullptr;
    state.option_arg = nullptr;
    return -1;
}

int reject(OptionScanState& state) {
    state.option_arg = nullptr;
    errno = EINVAL;
    if (state.report_errors != 0) {
        console::report_error("get command line option");
        errno = EINVAL;  // a failed write of the report must not change what the caller sees
    }
    return '?';
}

// Moves past the argument whose last letter was just read.
void next_argument(OptionScanState& state) {
    ++state.arg_index;
    state.arg_pos = nullptr;
}

}  // namespace

int scan_option(int argc, const char* const argv[], const char* option_spec) {
    OptionScanState& state = option_scan_state;
    if (state.switch_char == '\0') state.switch_char = system_switch_char();
    if (state.arg_index >= argc) return end_of_scan(state);

    if (state.arg_pos == nullptr) {
        const char* argument = argv[state.arg_index];
        if (argument == nullptr || argument[0] != state.switch_char) return end_of_scan(state);
        if (argument[1] == state.switch_char) {
            ++state.arg_index;
            return end_of_scan(state);
        }
        state.arg_pos = argument + 1;
    }

    const unsigned char letter = static_cast<unsigned char>(*state.arg_pos++);
    if (letter == '\0') {  // the lone switch character
        ++state.arg_index;
        return end_of_scan(state);
    }

    const char* in_spec = letter == ':' ? nullptr : std::strchr(option_spec, letter);
    if (in_spec == nullptr) {
        if (*state.arg_pos == '\0') next_argument(state);
        return reject(state);
    }

    if (in_spec[1] == ':') {
        ++state.arg_index;
        const char* option_arg = nullptr;
        if (*state.arg_pos != '\0') {
            option_arg = state.arg_pos;
        } else if (state.arg_index >= argc || argv[state.arg_index] == nullptr) {
            // A missing argument. A null entry counts as missing too, so a letter that
            // takes an argument is never returned without one.
            return reject(state);
        } else {
            option_arg = argv[state.arg_index++];
        }
        state.option_arg = option_arg;
        state.arg_pos = nullptr;
        return letter;
    }

    if (*state.arg_pos == '\0') next_argument(state);
    state.option_arg = nullptr;
    return letter;
}

}  // namespace options
