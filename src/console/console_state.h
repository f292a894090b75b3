// The console's one process-wide record (internal to src/console; defined
// in the system's console.cpp): how the screen is shown, where the text
// goes, and what has been taken from the terminal. The tests read its
// screen model.
#pragma once

#include <cstddef>
#include <string>

#include "console_taken.h"
#include "pc_model/presenter.h"
#include "pc_model/screen_model.h"

namespace console {

enum class KeyboardMode { as_found, no_echo, raw };

struct ConsoleState {
    // What the program has taken from the terminal or console, so that one
    // give-back undoes just that: the system's own record (console_taken.h
    // in the system's folder).
    using Taken = TakenTerminal;
    Taken taken;

    // The rest is the program's; a fatal signal's handler only reads the
    // screen model and the flags below to write the transcript.
    pc_model::ScreenModel model;
    pc_model::TerminalView view;
    KeyboardMode keyboard_mode = KeyboardMode::as_found;
    bool started = false;
    std::string term;                                                     // TERM as found at start, "" when not set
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
    // Line mode on a kind without automatic margins: the terminal cursor's
    // column (from 0) and the window's width (0 until asked), so that a
    // long line is broken before it would be written over.
    int line_column = 0;
    int line_width = 0;
    std::size_t lines_written = 0;  // transcript lines already written as plain text
    long long last_frame_ms = -1000;
    long long last_io_ms = -1000;  // the last present_before_io
    long long last_foreground_check_ms = 0;
    std::string frame;
};
extern ConsoleState console_state;

// The frames' pace on every system: at most one a frame interval.
inline constexpr long long frame_interval_ms = 40;  // about 25 frames a second

// The one note that a write of the program's text failed (the line-mode
// text, a frame, the transcript): keys are no longer waited for. `error`:
// the errno the end reports for lost text, 0 for a failure it does not
// report (a frame, the cursor left in place, standard error's text sent
// the text's way). Also runs in a fatal signal's handler (the transcript).
inline void note_text_failed(int error) {
    console_state.text_failed = true;
    if (console_state.text_error == 0) console_state.text_error = error;
}

// True while frames go to the terminal. In the background nothing is
// shown there; the screen is taken when the run comes to the foreground.
inline bool presenting() {
    return console_state.terminal && console_state.foreground && console_state.owned && !console_state.left;
}

}  // namespace console
