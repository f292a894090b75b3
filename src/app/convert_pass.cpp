#include "app/convert_pass.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include <unistd.h>

#include "app/break_handler.h"
#include "app/run_sequence.h"
#include "console/console.h"
#include "progress/refresh.h"
#include "progress/refresh_positions.h"
#include "run_record/file_stream.h"
#include "run_record/run_state.h"
#include "upcase/upcase.h"

namespace app {

std::int64_t pass_block_size = pass_block_capacity;

namespace {

alignas(64) unsigned char block[pass_block_capacity];
// The bytes as read, for an input that cannot be read again (a pipe): a
// failed write must leave uncounted what it did not write. Never touched
// for a regular input, so it costs such a run nothing.
alignas(64) unsigned char as_read[pass_block_capacity];

// The changed count is of bytes that reached the output: a write that
// failed after `written` bytes of the block takes back the count of the
// rest, from the bytes as they were read (read again from a regular input).
void uncount_unwritten(run_record::RunState& run, std::span<unsigned char> data, std::size_t written) {
    if (written >= data.size()) return;
    std::span<unsigned char> rest = data.subspan(written);
    if (run.input_stream.regular) {
        const off_t end = ::lseek(run.input_stream.fd, 0, SEEK_CUR);
        const off_t from = end - static_cast<off_t>(rest.size());
        if (end < 0 ||
            ::pread(run.input_stream.fd, rest.data(), rest.size(), from) != static_cast<ssize_t>(rest.size())) {
            return;  // the input cannot tell any more: the count stays as it is
        }
    } else {
        std::memcpy(rest.data(), as_read + written, rest.size());
    }
    run.changed_count -= upcase::upcase_block(rest);
}

// A slow input (pipe, terminal) may keep us waiting: show the screen first
// and let a break end the wait.
bool wait_for_input(const run_record::FileStream& input) {
    if (input.regular) return true;
    while (console::wait_readable(input.fd) == console::WaitResult::interrupted) {
        if (console::break_requested()) return false;
    }
    return true;
}

// Converts one stretch of the block and leaves the run record as the byte
// loop would after the stretch's last byte.
void convert_stretch(run_record::RunState& run, std::span<unsigned char> stretch) {
    run.changed_count += upcase::upcase_block(stretch);
    run.current_byte = stretch.back();
    run.input_stream.position += static_cast<std::int64_t>(stretch.size());
}

// Between the positions where a bar cell or an estimate is due, a refresh
// after every byte would change only the elapsed time, and a block takes
// far less than the clock's resolution: refresh at each such position and
// at the end of the block. `next_change` carries the next such position
// from block to block. The refreshes do not look at the output, so the
// block is still written in one piece afterwards.
void convert_with_display(run_record::RunState& run, std::span<unsigned char> rest, std::int64_t& next_change) {
    while (!rest.empty()) {
        if (next_change <= run.input_stream.position) {
            next_change = progress::next_refresh_position(run.input_stream.position, run.input_length);
        }
        const auto length = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(rest.size()), next_change - run.input_stream.position));
        convert_stretch(run, rest.first(length));
        rest = rest.subspan(length);
        progress::refresh_progress(run.progress, run.input_stream.position, run.input_length);
    }
}

}  // namespace

void convert_pass() {
    run_record::RunState& run = run_record::run_state;
    const std::int64_t size = std::clamp<std::int64_t>(pass_block_size, 1, pass_block_capacity);
    std::int64_t next_change = 0;
    run_record::enlarge_pipe(run.output_stream);
    // With the display on, a full pipe must not freeze the screen.
    if (run.display_on == 1) run_record::write_without_blocking(run.output_stream);
    run_record::reserve_space(run.output_stream, run.input_length);
    for (;;) {
        exit_if_break();
        // Any read may block, a regular file's too (a slow disk, a network):
        // the screen must stand as it is now, not as it was a read ago.
        console::present_if_changed();
        if (!wait_for_input(run.input_stream)) exit_if_break();
        const std::int64_t got = run_record::read_some(run.input_stream, block, size);
        exit_if_break();
        if (got < 0) {
            run.io_failed = true;
            return;
        }
        if (got == 0) {
            // A file that ends before its size is a short read, not the end.
            if (run_record::ended_before_its_size(run.input_stream)) {
                run.io_failed = true;
                return;
            }
            run.current_byte = -1;
            return;
        }
        const std::span<unsigned char> data(block, static_cast<std::size_t>(got));
        if (!run.input_stream.regular) std::memcpy(as_read, block, data.size());
        if (run.display_on == 1) {
            convert_with_display(run, data, next_change);
            console::present_if_changed();  // so may the write
        } else {
            convert_stretch(run, data);
        }
        const std::int64_t before = run.output_stream.position;
        if (!run_record::write_block(run.output_stream, data.data(), got)) {
            uncount_unwritten(run, data, static_cast<std::size_t>(run.output_stream.position - before));
            exit_if_break();  // the write may have stopped for a break
            run.io_failed = true;
            return;
        }
    }
}

}  // namespace app
