// The console's process-wide record (internal to src/console; defined in
// console.cpp). The tests read its screen model.
// Where the text goes, and what is taken from the terminal, is in the
// terminal's record (console/terminal.h), which signal handlers read.
#pragma once

#include <string>

#include "pc_model/presenter.h"
#include "pc_model/screen_model.h"

namespace console {

struct ConsoleState {
    pc_model::ScreenModel model;
    pc_model::TerminalView view;
    bool started = false;
    bool terminal = false;                                                // stdout is a terminal that takes escapes
    bool owned = false;                                                   // the first clear screen has happened
    bool left = false;                                                    // leave() has run
    bool colour = true;                                                   // NO_COLOR not set
    pc_model::CharacterSet character_set = pc_model::CharacterSet::utf8;  // of the user's locale
    bool is_terminal[3] = {};                                             // standard descriptors that are terminals
    bool text_failed = false;                                             // a write of the text failed (EPIPE, EIO)
    bool stderr_on_screen = false;  // stderr text goes the text's way (same terminal or stream)
    int error_fd = 2;               // standard error text
    int text_error = 0;             // errno of the first failed write of the text, 0 if none
    bool closed_at_start[3] = {};   // standard descriptors the caller left closed
    bool foreground = true;         // that terminal is not another job's now
    bool awaiting_key = false;      // a key wait: its prompt is kept on the screen
    std::size_t lines_written = 0;  // transcript lines already written as plain text
    long long last_frame_ms = -1000;
    long long last_foreground_check_ms = 0;
    std::string frame;
};
extern ConsoleState console_state;

// True while frames go to the terminal. In the background nothing is
// shown there; the screen is taken when the run comes to the foreground.
inline bool presenting() {
    return console_state.terminal && console_state.foreground && console_state.owned && !console_state.left;
}

}  // namespace console
