// Presenting: the model shown on the terminal at the frame rate, or as
// plain lines off it; the terminal taken in the foreground only, and taken
// again after a stop or when a run comes to the foreground; the wait that
// keeps the frames coming.
#include "console/unix/presenting.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <poll.h>

#include <sys/ioctl.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/monotonic_clock.h"
#include "console/unix/signals.h"
#include "console/unix/terminal.h"
#include "console/unix/wait.h"
#include "console/unix/write_all.h"

namespace console {
namespace {

constexpr long long foreground_check_ms = 200;

void query_size() {
    winsize size{};
    if (::ioctl(console_state.taken.text_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        view_resize(console_state.view, size.ws_col, size.ws_row);
    } else {
        view_resize(console_state.view, pc_model::screen_columns, pc_model::screen_rows);
    }
}

// After a stop, or when a run from the background may have been brought
// to the foreground: the terminal is taken (again) only in the foreground.
void take_terminal_if_foreground() {
    ConsoleState& state = console_state;
    if (state.terminal) state.foreground = in_foreground(console_state.taken.text_fd);
    state.last_foreground_check_ms = coarse_ms();
    set_keyboard_mode(console_state.keyboard_mode);
    if (presenting()) {
        state.view.alternate = false;
        state.view.cursor_visible = -1;
        state.model.changed = true;
        query_size();
    } else {
        sync_line_cursor();
    }
}

// A shell's fg sends no SIGCONT to a job that runs in the background: a
// run there looks now and then whether it has the terminal.
bool waiting_for_foreground() {
    const ConsoleState& state = console_state;
    return state.terminal && !state.foreground && !state.left;
}

void check_foreground_if_due() {
    if (!waiting_for_foreground()) return;
    if (coarse_ms() - console_state.last_foreground_check_ms < foreground_check_ms) return;
    take_terminal_if_foreground();
}

void take_signals() {
    if (signal_flags.resize_pending) {
        signal_flags.resize_pending = 0;
        if (presenting()) query_size();
    }
    if (signal_flags.resumed) {
        signal_flags.resumed = 0;
        take_terminal_if_foreground();
    }
}

// In a window shorter than the screen the rows that hold a key's prompt
// are shown: the view's first row such that the prompt's row is its last.
int prompt_top() {
    const ConsoleState& state = console_state;
    int prompt_row = state.model.row;  // from 1
    while (prompt_row > 1 && !row_written(state.model, prompt_row)) --prompt_row;
    const int rows = state.view.terminal_rows;
    return prompt_row > rows ? prompt_row - rows : 0;
}

void write_next_frame() {
    ConsoleState& state = console_state;
    state.frame.clear();
    render_frame(state.model, state.view, state.colour, state.frame);
    state.model.pending_bells = 0;
    state.model.changed = false;
    state.last_frame_ms = coarse_ms();
    if (!write_frame(state.view, state.frame)) note_text_failed(0);
}

// A trickling input must not drive frames past the frame rate: a change
// waits until its frame is due, the wait for input goes on meanwhile.
WaitResult wait_presenting(int fd, short events) {
    for (;;) {
        timespec until_due{};
        const timespec* limit = nullptr;
        if (presenting() && console_state.model.changed) {
            const long long due_in = console_state.last_frame_ms + frame_interval_ms - coarse_ms();
            if (due_in <= 0) {
                present_now();
            } else {
                until_due.tv_nsec = static_cast<long>(due_in) * 1000000L;
                limit = &until_due;
            }
        } else if (waiting_for_foreground()) {
            until_due.tv_nsec = foreground_check_ms * 1000000L;
            limit = &until_due;
        }
        switch (wait_for(fd, limit, events)) {
            case WaitResult::ready:
                return WaitResult::ready;
            case WaitResult::timeout:
                check_foreground_if_due();
                continue;  // the frame is due now
            case WaitResult::interrupted:
                if (!break_requested()) present_now();
                return WaitResult::interrupted;
        }
    }
}

}  // namespace

// Line mode on a terminal in the foreground: the cursor as the model has it.
void sync_line_cursor() {
    const ConsoleState& state = console_state;
    if (!state.terminal || !state.foreground || state.owned || state.left) return;
    const bool hide = state.model.shape == pc_model::CursorShape::hidden;
    if (hide == (console_state.taken.cursor_hidden != 0)) return;
    if (hide) {
        hide_cursor();
    } else {
        show_cursor();
    }
}

void write_transcript(std::size_t end_line) {
    // On a terminal, in the terminal's character set (ASCII on a VT52).
    const int fd = console_state.taken.text_fd;
    const bool on_terminal = fd >= 0 && fd <= 2 && console_state.is_terminal[fd];
    model_transcript(
        console_state.model, on_terminal ? console_state.view.character_set : console_state.character_set,
        [](void*, const char* bytes, std::size_t length) {
            if (!write_all(console_state.taken.text_fd, bytes, length)) note_text_failed(errno);
        },
        nullptr, console_state.lines_written, end_line);
}

void take_screen() {
    ConsoleState& state = console_state;
    // A fatal signal from now on writes the transcript.
    catch_fatal_signals();
    state.owned = true;
    state.model.keep_scrollback = true;
    state.model.scrolled_total = 0;
    if (!state.terminal) return;
    query_size();
    state.view.alternate = false;
    if (console_state.keyboard_mode == KeyboardMode::as_found) set_keyboard_mode(KeyboardMode::no_echo);
}

void present_now() {
    ConsoleState& state = console_state;
    take_signals();
    if (!presenting()) return;
    if (state.awaiting_key) {
        const int top = prompt_top();
        // Drawn in place, the view goes down to the prompt a window at a
        // time, each step shown: every row above the prompt reaches the
        // terminal on the way, and scrolls on into its history.
        while (!state.view.use_alternate && state.view.top < top) {
            write_next_frame();
            view_scroll(state.view, std::min(top, state.view.top + state.view.terminal_rows));
        }
        view_scroll(state.view, top);
    }
    write_next_frame();
}

bool drawn_in_place() { return presenting() && !console_state.view.use_alternate; }

namespace {

// The rows drawn in place: the window's, or fewer when the model's end
// comes first.
int rows_drawn() {
    const pc_model::TerminalView& view = console_state.view;
    const int left = pc_model::screen_rows - view.top;
    return view.terminal_rows < left ? view.terminal_rows : left;
}

// The number of the first line below the window.
std::size_t first_line_below_window() {
    const ConsoleState& state = console_state;
    return state.model.scrolled_total + static_cast<std::size_t>(state.view.top + rows_drawn());
}

}  // namespace

void write_rows_below_window() {
    ConsoleState& state = console_state;
    // The lines down to the window's last row have stood on the terminal.
    const std::size_t below = first_line_below_window();
    if (state.lines_written < below) state.lines_written = below;
    write_transcript(pc_model::transcript_end);
}

namespace {

// The columns up to the last written cell of row `row` (from 1).
int written_width(const pc_model::ScreenModel& model, int row) {
    for (int c = pc_model::screen_columns; c > 0; --c) {
        if (model.cells[row - 1][c - 1].written) return c;
    }
    return 0;
}

// In a window narrower than the screen: the first of the lines the text
// has flowed into (the closing ones) that the window cuts, shown in the
// window, or 0 when none is.
int first_cut_row() {
    const ConsoleState& state = console_state;
    const pc_model::TerminalView& view = state.view;
    if (view.terminal_columns >= pc_model::screen_columns) return 0;
    const int last = view.top + rows_drawn();
    for (int row = std::max(state.model.flow_row, view.top + 1); row <= last; ++row) {
        if (written_width(state.model, row) > view.terminal_columns) return row;
    }
    return 0;
}

}  // namespace

void leave_in_place() {
    ConsoleState& state = console_state;
    const pc_model::TerminalView& view = state.view;
    // A closing line the window cuts is written again from there down as
    // plain lines, which the terminal wraps, so that every one reaches it
    // whole; the cursor ends on a line below them.
    if (const int cut = first_cut_row(); cut > 0) {
        if (!leave_drawing_from(cut - view.top)) note_text_failed(0);
        state.lines_written = state.model.scrolled_total + static_cast<std::size_t>(cut - 1);
        write_transcript(pc_model::transcript_end);
        return;
    }
    // In a window shorter than the screen the rows below it were never
    // shown: after the window's last row they come as lines, the terminal
    // scrolling, so that every line reaches it; the cursor ends on a line
    // below them.
    if (pc_model::model_end_line(state.model) > first_line_below_window()) {
        if (!leave_drawing_at(rows_drawn(), 1, true)) note_text_failed(0);
        write_rows_below_window();
        return;
    }
    const int row = state.model.row - view.top;
    const int column = state.model.column <= view.terminal_columns ? state.model.column : view.terminal_columns;
    // A cursor below the window's last row goes to a line below it.
    const bool below = row > view.terminal_rows;
    if (!leave_drawing_at(below ? view.terminal_rows : row, below ? 1 : column, below)) note_text_failed(0);
}

void write_plain_so_far() {
    ConsoleState& state = console_state;
    if (!state.owned || state.left || presenting()) return;
    const std::size_t end_line = model_cursor_line(state.model);
    if (end_line <= state.lines_written) return;
    write_transcript(end_line);
    state.lines_written = end_line;
}

void present_if_changed() {
    if (!presenting()) return;
    if (!console_state.model.changed && !signal_needs_attention()) return;
    present_now();
}

void present_if_due() {
    if (signal_flags.resumed) take_signals();
    check_foreground_if_due();
    if (coarse_ms() - console_state.last_frame_ms < frame_interval_ms) return;
    present_if_changed();
}

WaitResult wait_readable(int fd) { return wait_presenting(fd, POLLIN); }
WaitResult wait_writable(int fd) { return wait_presenting(fd, POLLOUT); }

}  // namespace console
