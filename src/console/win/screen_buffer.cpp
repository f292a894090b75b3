// The screen on a screen buffer of our own. The found buffer is never
// drawn on: at the end it is made active again as it stood, and the final
// screen follows on it as plain lines.
#include "console/win/screen_buffer.h"

#include <cerrno>

#include "console/console.h"
#include "console/console_state.h"
#include "console/monotonic_clock.h"
#include "console/win/text_out.h"

namespace console {
namespace {

HANDLE own_buffer() { return static_cast<HANDLE>(console_state.taken.own_buffer); }

void set_cursor(HANDLE buffer, bool visible, DWORD size) {
    CONSOLE_CURSOR_INFO info{};
    info.dwSize = size;
    info.bVisible = visible ? TRUE : FALSE;
    ::SetConsoleCursorInfo(buffer, &info);
}

void write_next_frame() {
    ConsoleState& state = console_state;
    const WORD found = state.taken.found_attribute;
    CHAR_INFO cells[pc_model::screen_rows][pc_model::screen_columns];
    for (int row = 1; row <= pc_model::screen_rows; ++row)
        row_cells(state.model, row, state.colour, found, cells[row - 1]);
    SMALL_RECT area{0, 0, pc_model::screen_columns - 1, pc_model::screen_rows - 1};
    // A window smaller than 80x25 clips the rectangle: the rest is not shown.
    const bool written = ::WriteConsoleOutputW(own_buffer(), &cells[0][0],
                                               COORD{pc_model::screen_columns, pc_model::screen_rows}, COORD{0, 0},
                                               &area) != 0;
    const COORD cursor{static_cast<SHORT>(state.model.column - 1), static_cast<SHORT>(state.model.row - 1)};
    ::SetConsoleCursorPosition(own_buffer(), cursor);
    set_cursor(own_buffer(), state.model.shape != pc_model::CursorShape::hidden, state.taken.found_cursor_size);
    // Beep sounds the tones themselves: no bell marks them here.
    state.model.pending_bells = 0;
    state.model.changed = false;
    state.last_frame_ms = coarse_ms();
    if (!written) note_text_failed(0);
}

}  // namespace

WORD console_attribute(pc_model::Attribute attribute, bool colour, WORD found) {
    if (!colour) return found;
    const WORD foreground = (attribute & pc_model::default_foreground) != 0 ? (found & 0x0F) : (attribute & 0x0F);
    const WORD background = (attribute & pc_model::default_background) != 0 ? (found & 0xF0) : (attribute & 0x70);
    return static_cast<WORD>(foreground | background);
}

void row_cells(const pc_model::ScreenModel& model, int row, bool colour, WORD found,
               CHAR_INFO (&cells)[pc_model::screen_columns]) {
    for (int column = 0; column < pc_model::screen_columns; ++column) {
        const pc_model::Cell& cell = model.cells[row - 1][column];
        cells[column].Char.UnicodeChar = cell.glyph <= 0xFFFF ? static_cast<wchar_t>(cell.glyph) : L'?';
        cells[column].Attributes = console_attribute(cell.attribute, colour, found);
    }
}

bool presenting_on_console() {
    const ConsoleState& state = console_state;
    return state.terminal && state.owned && !state.left && state.taken.own_buffer != nullptr;
}

void take_screen() {
    ConsoleState& state = console_state;
    state.owned = true;
    state.model.keep_scrollback = true;
    state.model.scrolled_total = 0;
    if (!state.terminal) return;
    HANDLE found = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    HANDLE own = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (found == INVALID_HANDLE_VALUE || own == INVALID_HANDLE_VALUE) {
        // No buffer of our own: the screen is written as plain lines instead.
        if (found != INVALID_HANDLE_VALUE) ::CloseHandle(found);
        if (own != INVALID_HANDLE_VALUE) ::CloseHandle(own);
        state.terminal = false;
        return;
    }
    state.taken.found_buffer = found;
    state.taken.own_buffer = own;
    if (::SetConsoleActiveScreenBuffer(own) == 0) {
        give_console_back();
        state.terminal = false;
        return;
    }
    // Keys unechoed while the screen is ours; Ctrl-C stays a break.
    if (HANDLE keyboard = state.taken.keyboard; keyboard != nullptr) {
        DWORD mode = 0;
        if (::GetConsoleMode(keyboard, &mode) != 0) {
            state.taken.found_input_mode = mode;
            state.taken.input_mode_changed = true;
            ::SetConsoleMode(keyboard, (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                                   ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT)) |
                                           ENABLE_PROCESSED_INPUT);
        }
    }
    state.model.changed = true;
}

void give_console_back() {
    TakenTerminal& taken = console_state.taken;
    if (taken.own_buffer != nullptr) {
        if (taken.found_buffer != nullptr) ::SetConsoleActiveScreenBuffer(static_cast<HANDLE>(taken.found_buffer));
        ::CloseHandle(static_cast<HANDLE>(taken.own_buffer));
        taken.own_buffer = nullptr;
    }
    if (taken.found_buffer != nullptr) {
        ::CloseHandle(static_cast<HANDLE>(taken.found_buffer));
        taken.found_buffer = nullptr;
    }
    if (taken.input_mode_changed) {
        ::SetConsoleMode(static_cast<HANDLE>(taken.keyboard), taken.found_input_mode);
        taken.input_mode_changed = false;
    }
    if (taken.cursor_changed) {
        set_cursor(standard_handle(taken.text_fd), taken.found_cursor_visible, taken.found_cursor_size);
        taken.cursor_changed = false;
    }
    if (taken.found_output_code_page != 0 && ::GetConsoleOutputCP() != taken.found_output_code_page) {
        ::SetConsoleOutputCP(taken.found_output_code_page);
    }
}

void sync_line_cursor() {
    ConsoleState& state = console_state;
    if (!state.terminal || state.owned || state.left) return;
    const bool hide = state.model.shape == pc_model::CursorShape::hidden;
    if (hide == state.taken.cursor_changed) return;
    HANDLE text = standard_handle(state.taken.text_fd);
    if (hide) {
        CONSOLE_CURSOR_INFO found{};
        if (::GetConsoleCursorInfo(text, &found) == 0) return;
        state.taken.found_cursor_size = found.dwSize;
        state.taken.found_cursor_visible = found.bVisible != 0;
        state.taken.cursor_changed = true;
        set_cursor(text, false, found.dwSize);
    } else {
        set_cursor(text, state.taken.found_cursor_visible, state.taken.found_cursor_size);
        state.taken.cursor_changed = false;
    }
}

void present_now() {
    if (presenting_on_console()) write_next_frame();
}

void write_transcript() {
    model_transcript(
        console_state.model, pc_model::CharacterSet::utf8,
        [](void*, const char* bytes, std::size_t length) {
            if (!put_utf8(console_state.taken.text_fd, std::string_view(bytes, length))) note_text_failed(errno);
        },
        nullptr, console_state.lines_written, pc_model::transcript_end);
}

void write_plain_so_far() {
    ConsoleState& state = console_state;
    if (!state.owned || state.left || presenting_on_console() || state.taken.text_fd < 0) return;
    const std::size_t end_line = model_cursor_line(state.model);
    if (end_line <= state.lines_written) return;
    model_transcript(
        state.model, pc_model::CharacterSet::utf8,
        [](void*, const char* bytes, std::size_t length) {
            if (!put_utf8(console_state.taken.text_fd, std::string_view(bytes, length))) note_text_failed(errno);
        },
        nullptr, state.lines_written, end_line);
    state.lines_written = end_line;
}

void present_if_changed() {
    if (presenting_on_console() && console_state.model.changed) present_now();
}

void present_if_due() {
    if (coarse_ms() - console_state.last_frame_ms < frame_interval_ms) return;
    present_if_changed();
}

}  // namespace console
