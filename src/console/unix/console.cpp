// The console's operations: start, the screen, standard output and error
// text, the fatal signal's hook, and leave.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/unix/descriptors.h"
#include "file_basics/file_identity.h"
#include "console/unix/line_text.h"
#include "console/unix/locale_query.h"
#include "console/unix/presenting.h"
#include "console/unix/signals.h"
#include "console/unix/speaker.h"
#include "console/unix/terminal.h"
#include "pc_model/name_text.h"
#include "pc_model/terminal_kinds.h"

namespace console {

ConsoleState console_state;

namespace {

// The program's own work in a fatal signal's handler (on_fatal_signal).
void (*program_fatal_hook)() = nullptr;

// Runs inside a fatal signal's handler, after the terminal is back: only
// flags and the transcript, which writes the model's cells as they stand
// and allocates nothing; then the program's hook.
void leave_on_fatal_signal() {
    ConsoleState& state = console_state;
    if (!state.left) {
        const bool in_place = drawn_in_place();
        state.left = true;
        // Given back, the cursor stands on a line below the rows drawn.
        if (in_place) {
            write_rows_below_window();
        } else if (state.owned) {
            write_transcript(pc_model::transcript_end);
        }
    }
    if (program_fatal_hook != nullptr) program_fatal_hook();
}

void leave_at_exit() { leave(); }

}  // namespace

void start() {
    ConsoleState& state = console_state;
    if (state.started) return;
    state.started = true;
    guard_standard_descriptors();
    for (int fd = 0; fd <= 2; ++fd) state.is_terminal[fd] = ::isatty(fd) == 1;
    state.character_set = character_set_from_locale();
    const char* term = std::getenv("TERM");  // read here only
    state.term = term != nullptr ? term : "";
    // A GNU screen window, tmux not inside it: STY is screen's, TMUX tmux's.
    const bool in_gnu_screen = std::getenv("STY") != nullptr && std::getenv("TMUX") == nullptr;
    const pc_model::TerminalKind kind = pc_model::terminal_kind(state.term, state.character_set, in_gnu_screen);
    state.view.use_alternate = kind.alternate_screen;
    state.view.dialect = kind.dialect;
    state.view.character_set = kind.character_set;
    state.view.colours = kind.colours;
    state.view.cursor_visibility = kind.cursor_visibility;
    state.view.automatic_margins = kind.automatic_margins;
    state.terminal = takes_escapes(1);
    // Started in the background (`tarnoval ... &`): the terminal is left alone.
    state.foreground = !state.terminal || in_foreground(1);
    const char* no_colour = std::getenv("NO_COLOR");
    state.colour = no_colour == nullptr || *no_colour == '\0';
    state.stderr_on_screen = state.terminal && same_terminal(1, 2);
    // The model's cells are cleared when the screen is taken; the line
    // mode before that shows nothing of them.
    set_fatal_hook(leave_on_fatal_signal);
    set_signal_dispositions();
    // A screen on a terminal may be taken at any moment, and a run started
    // in the background takes it when continued in the foreground.
    if (state.terminal) catch_fatal_signals();
    static_cast<void>(std::atexit(leave_at_exit));  // 32 registrations are guaranteed
}

void send_text_to_standard_error() {
    ConsoleState& state = console_state;
    if (console_state.taken.text_fd != 1 || state.owned || state.left) return;
    // Standard output is the copy from now on: what line mode did to it, if
    // it is a terminal, is undone first, and nothing of ours goes there again.
    if (console_state.taken.cursor_hidden) show_cursor();
    // Standard error that is standard output's own file or pipe would mix
    // our text into the copy; a shared terminal only shows both.
    const int text_fd = file_basics::same_file(1, 2) && ::isatty(2) != 1 ? -1 : 2;
    state.error_fd = text_fd;
    state.stderr_on_screen = true;
    // The screen goes to a terminal of its own only; on the terminal that
    // shows the copy it would be drawn over it.
    state.terminal = text_fd == 2 && takes_escapes(2) && !same_terminal(1, 2);
    state.foreground = !state.terminal || in_foreground(2);
    if (state.terminal) catch_fatal_signals();
    console_state.taken.text_fd = text_fd;
    sync_line_cursor();
}

void on_fatal_signal(void (*hook)()) { program_fatal_hook = hook; }

void keep_errors_off_standard_error() {
    ConsoleState& state = console_state;
    if (state.error_fd != 2 || state.left) return;
    // Standard output is another file than standard error here (or the same
    // terminal): the reasons stand among the rest of the text.
    state.error_fd = console_state.taken.text_fd;
    state.stderr_on_screen = true;
}

void take_screen_ahead() {
    ConsoleState& state = console_state;
    if (state.owned || state.left || !state.terminal || !state.foreground || !state.view.use_alternate) return;
    take_screen();
    // What stands on the normal screen (a rejected option's reason) stays
    // there: the owned screen starts blank.
    model_clear(state.model);
    view_scroll(state.view, 0);
    present_if_changed();
}

void clear_screen() {
    if (!console_state.owned && !console_state.left) take_screen();
    model_clear(console_state.model);
    view_scroll(console_state.view, 0);
    present_if_due();
}

void set_cursor_shape(CursorShape shape) {
    ConsoleState& state = console_state;
    model_set_shape(state.model, shape);
    sync_line_cursor();
    present_if_due();
}

void leave() {
    ConsoleState& state = console_state;
    if (state.left) return;
    if (presenting()) present_now();
    if (const UnwrittenRecording unwritten = finish_speaker(); unwritten.error != 0) {
        report_reason(unwritten.path, std::strerror(unwritten.error));
    } else if (unwritten.path != nullptr) {
        err("speaker recording not written: %s is the run's input or output\n", shown_name(unwritten.path).c_str());
    }
    const bool in_place = drawn_in_place();
    if (in_place) leave_in_place();
    state.left = true;
    give_terminal_back();
    if (state.owned && !in_place) write_transcript(pc_model::transcript_end);
}

}  // namespace console
