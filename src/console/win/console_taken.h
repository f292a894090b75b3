// The console record's part of what was taken from the Windows console
// (internal to src/console; console_state.h names it ConsoleState::Taken):
// the screen buffer active at start and ours, the input mode, the found
// buffer's cursor and the output code page, each noted when taken so that
// the one give-back undoes just that. Handles are kept as void*, so that
// the shared record needs no <windows.h>.
#pragma once

namespace console {

struct TakenTerminal {
    // Text, screen and transcript go here: standard output (1) unless the
    // console's text was sent to standard error (2), or nowhere (-1).
    int text_fd = 1;
    void* found_buffer = nullptr;  // the screen buffer active when ours was made
    void* own_buffer = nullptr;    // ours, active while the screen is owned
    void* keyboard = nullptr;      // the console's input, or nullptr
    bool input_mode_changed = false;
    unsigned long found_input_mode = 0;
    bool cursor_changed = false;  // the found buffer's cursor, hidden in line mode
    unsigned long found_cursor_size = 25;
    bool found_cursor_visible = true;
    unsigned found_output_code_page = 0;  // 0: not read
    // The found buffer's attribute: what "the terminal's own colour" is here.
    unsigned short found_attribute = 0x07;
};

}  // namespace console
