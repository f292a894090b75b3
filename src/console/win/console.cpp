// The console's operations on Windows: start, the screen, standard output
// and error text, the fatal end's hook, and leave. The screen model and
// the text rules are the Linux build's; what differs is where they go: a
// screen buffer of our own on a console, plain UTF-8 lines on a file or a
// pipe.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/win/breaks.h"
#include "console/win/keyboard.h"
#include "console/win/screen_buffer.h"
#include "console/win/text_out.h"
#include "pc_model/name_text.h"

namespace console {

ConsoleState console_state;

namespace {

void (*program_fatal_hook)() = nullptr;

// A crash: the console as it was found, then the program's own work.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS*) {
    give_console_back();
    if (program_fatal_hook != nullptr) program_fatal_hook();
    return EXCEPTION_CONTINUE_SEARCH;
}

// Two handles on one file or pipe: the same volume and file index.
bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    if (a == nullptr || b == nullptr) return false;
    if (::GetFileInformationByHandle(a, &first) == 0 || ::GetFileInformationByHandle(b, &second) == 0) return a == b;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

void leave_at_exit() { leave(); }

}  // namespace

void start() {
    ConsoleState& state = console_state;
    if (state.started) return;
    state.started = true;
    // A closed standard handle is no slot a file can take on Windows: the
    // writes to it fail and are told as such.
    for (int fd = 0; fd <= 2; ++fd) {
        state.closed_at_start[fd] = standard_handle(fd) == nullptr;
        state.is_terminal[fd] = is_console(standard_handle(fd));
    }
    state.character_set = pc_model::CharacterSet::utf8;
    state.terminal = state.is_terminal[1];
    state.foreground = true;
    const char* no_colour = std::getenv("NO_COLOR");
    state.colour = no_colour == nullptr || *no_colour == '\0';
    state.stderr_on_screen = state.terminal && state.is_terminal[2];
    if (state.terminal) {
        CONSOLE_SCREEN_BUFFER_INFO found{};
        if (::GetConsoleScreenBufferInfo(standard_handle(1), &found) != 0) {
            state.taken.found_attribute = found.wAttributes;
        }
        state.taken.found_output_code_page = ::GetConsoleOutputCP();
        start_keyboard();
    }
    start_breaks();
    ::SetUnhandledExceptionFilter(on_unhandled_exception);
    static_cast<void>(std::atexit(leave_at_exit));
}

void send_text_to_standard_error() {
    ConsoleState& state = console_state;
    if (state.taken.text_fd != 1 || state.owned || state.left) return;
    // Standard output is the copy from now on: its cursor is put back.
    if (state.taken.cursor_changed) {
        CONSOLE_CURSOR_INFO found{state.taken.found_cursor_size, state.taken.found_cursor_visible ? TRUE : FALSE};
        ::SetConsoleCursorInfo(standard_handle(1), &found);
        state.taken.cursor_changed = false;
    }
    // Standard error on standard output's own file or pipe would mix our
    // text into the copy.
    const int text_fd = same_file(standard_handle(1), standard_handle(2)) && !state.is_terminal[2] ? -1 : 2;
    state.error_fd = text_fd;
    state.stderr_on_screen = true;
    // A process has one console: the screen goes there only when the copy
    // does not.
    state.terminal = text_fd == 2 && state.is_terminal[2] && !state.is_terminal[1];
    if (state.terminal && state.taken.keyboard == nullptr) {
        CONSOLE_SCREEN_BUFFER_INFO found{};
        if (::GetConsoleScreenBufferInfo(standard_handle(2), &found) != 0) {
            state.taken.found_attribute = found.wAttributes;
        }
        state.taken.found_output_code_page = ::GetConsoleOutputCP();
        start_keyboard();
    }
    state.taken.text_fd = text_fd;
}

void keep_errors_off_standard_error() {
    ConsoleState& state = console_state;
    if (state.error_fd != 2 || state.left) return;
    state.error_fd = state.taken.text_fd;
    state.stderr_on_screen = true;
}

void on_fatal_signal(void (*hook)()) { program_fatal_hook = hook; }

// The crash handler and the control handler are set at start, each with
// one call: nothing to wait for here.
void catch_fatal_signals() {}

void take_screen_ahead() {
    ConsoleState& state = console_state;
    if (state.owned || state.left || !state.terminal) return;
    take_screen();
    model_clear(state.model);
    present_if_changed();
}

void clear_screen() {
    if (!console_state.owned && !console_state.left) take_screen();
    model_clear(console_state.model);
    present_if_due();
}

void set_cursor_shape(CursorShape shape) {
    model_set_shape(console_state.model, shape);
    sync_line_cursor();
    present_if_due();
}

void leave() {
    ConsoleState& state = console_state;
    if (state.left) return;
    if (presenting_on_console()) present_now();
    state.left = true;
    give_console_back();
    if (state.owned) write_transcript();
}

}  // namespace console
