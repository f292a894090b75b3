// The console's process-wide record and the presentation steps shared by
// the screen, keyboard and speaker operations (internal to src/console).
#pragma once

#include <string>

#include "console/presenter.h"
#include "console/screen_model.h"

namespace console {

struct ConsoleState {
    ScreenModel model;
    TerminalView view;
    bool started = false;
    bool terminal = false;         // the text descriptor is a terminal that takes escapes
    bool owned = false;            // the first clear screen has happened
    bool left = false;             // leave() has run
    bool colour = true;            // NO_COLOR not set
    bool stderr_on_screen = false; // stderr text goes the way of the text (same terminal, same stream)
    int text_fd = 1;               // text, screen and transcript; -1: nowhere
    int error_fd = 2;              // standard error text
    bool closed_at_start[3] = {};  // standard descriptors the caller left closed
    bool keyboard_terminal = false;
    int line_cursor_visible = -1;  // what line mode last sent: 1, 0, -1 none
    long long last_frame_ms = -1000;
    std::string frame;
};
extern ConsoleState console_state;

// True while frames go to the terminal.
inline bool presenting() { return console_state.terminal && console_state.owned && !console_state.left; }
// Takes pending resize and continue signals, then writes the next frame.
void present_now();
// Line mode on a terminal: writes `bytes` straight to it.
void line_mode_bytes(std::string_view bytes);

// Speaker: silences it and writes the recording (at leave).
void finish_speaker();

}  // namespace console
