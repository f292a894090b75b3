#include "app/convert_pass.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "app/break_handler.h"
#include "console/console.h"
#include "console_descriptor.h"
#include "file_pair/space_reservation.h"
#include "file_pair/stream_io.h"
#include "progress/refresh.h"
#include "progress/refresh_positions.h"
#include "app/run_state.h"
#include "upcase/upcase.h"

namespace app {

namespace {

alignas(64) unsigned char block[pass_block_capacity];
// The bytes as read, for an input that cannot be read again (a pipe): a
// failed write must leave uncounted what it did not write. Never touched
// for a regular input, so it costs such a run nothing.
alignas(64) unsigned char as_read[pass_block_capacity];

// The changed count is of bytes that reached the output: a write that
// failed after `written` bytes of the block takes back the count of the
// rest, from the bytes as they were read (read again from a regular input).
void uncount_unwritten(RunState& run, std::span<unsigned char> data, std::size_t written) {
    if (written >= data.size()) return;
    std::span<unsigned char> rest = data.subspan(written);
    if (run.files.input.regular) {
        // The input cannot tell any more: the count stays as it is.
        if (!file_pair::read_again(run.files.input, rest)) return;
    } else {
        std::memcpy(rest.data(), as_read + written, rest.size());
    }
    run.changed_count -= upcase::upcase_block(rest);
}

// A slow input (pipe, terminal) may keep us waiting: show the screen first
// and let a break end the wait.
bool wait_for_input(const file_pair::InputFile& input) {
    if (input.regular) return true;
    while (console::wait_readable(console_descriptor(input.fd)) == console::WaitResult::interrupted) {
        if (console::break_requested()) return false;
    }
    return true;
}

// Converts one stretch of the block and leaves the run record as the byte
// loop would after the stretch's last byte.
void convert_stretch(RunState& run, std::span<unsigned char> stretch) {
    run.changed_count += upcase::upcase_block(stretch);
    run.current_byte = stretch.back();
    run.converted += static_cast<std::int64_t>(stretch.size());
}

// Between the positions where a bar cell or an estimate is due, a refresh
// after every byte would change only the elapsed time, and a block takes
// far less than the clock's resolution: refresh at each such position and
// at the end of the block. `next_change` carries the next such position
// from block to block. The refreshes do not look at the output, so the
// block is still written in one piece afterwards.
void convert_with_display(RunState& run, std::span<unsigned char> rest, std::int64_t& next_change) {
    while (!rest.empty()) {
        if (next_change <= run.converted)
            next_change = progress::next_refresh_position(run.converted, run.input_length);
        const auto length = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(rest.size()), next_change - run.converted));
        convert_stretch(run, rest.first(length));
        rest = rest.subspan(length);
        progress::refresh_progress(run.progress, run.converted, run.input_length);
    }
}

}  // namespace

void convert_pass(std::int64_t block_size) {
    RunState& run = run_state;
    const std::int64_t size = std::clamp<std::int64_t>(block_size, 1, pass_block_capacity);
    std::int64_t next_change = 0;
    file_pair::enlarge_pipe(run.files.output);
    // With the display on, a full pipe must not freeze the screen.
    if (run.display_on == 1) file_pair::write_without_blocking(run.files.output);
    file_pair::reserve_space(run.files.output, run.input_length);
    for (;;) {
        exit_if_break();
        // Any read may block, a regular file's too (a slow disk, a network).
        console::present_before_io();
        if (!wait_for_input(run.files.input)) exit_if_break();
        const std::int64_t got = file_pair::read_some(run.files.input, block, size);
        exit_if_break();
        if (got < 0) return;
        if (got == 0) {
            // A file that ends before its size is a short read, not the end.
            if (file_pair::ended_before_its_size(run.files.input)) return;
            run.current_byte = -1;
            console::present_if_changed();  // the final screen, before the closing sync
            return;
        }
        const std::span<unsigned char> data(block, static_cast<std::size_t>(got));
        if (!run.files.input.regular) std::memcpy(as_read, block, data.size());
        if (run.display_on == 1) {
            convert_with_display(run, data, next_change);
            console::present_before_io();  // so may the write
        } else {
            convert_stretch(run, data);
        }
        const std::int64_t before = run.files.output.position;
        if (!file_pair::write_block(run.files.output, data.data(), got)) {
            uncount_unwritten(run, data, static_cast<std::size_t>(run.files.output.position - before));
            exit_if_break();  // the write may have stopped for a break
            return;
        }
    }
}

}  // namespace app
