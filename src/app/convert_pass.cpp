#include <algorithm>
#include <cstdint>
#include <span>

#include "app/break_handler.h"
#include "app/run_sequence.h"
#include "console/console.h"
#include "progress/progress_screen.h"
#include "run_record/run_state.h"
#include "upcase/upcase.h"

namespace app {
namespace {

// Large enough to run at the speed of a plain copy, small enough that a
// block is converted well within the 10 ms that the elapsed line may lag.
constexpr std::int64_t block_size = std::int64_t{256} * 1024;
alignas(64) unsigned char block[block_size];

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

// The screen can change only at the positions where the bar grows or an
// estimate is due, and with the clock: refresh at each of them and at the
// end of the block. Also after the first byte of the block: the read may
// have waited, and a refresh per byte would show the time at which the
// data came. The refreshes do not look at the output, so the block is
// still written in one piece afterwards.
void convert_with_display(run_record::RunState& run, std::span<unsigned char> rest) {
    bool first_stretch = true;
    while (!rest.empty()) {
        std::int64_t next = progress::next_refresh_position(run.input_stream.position, run.input_length);
        if (first_stretch) next = std::min(next, run.input_stream.position + 1);
        first_stretch = false;
        const auto length = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(rest.size()), next - run.input_stream.position));
        convert_stretch(run, rest.first(length));
        rest = rest.subspan(length);
        progress::refresh_progress();
    }
}

}  // namespace

void convert_pass() {
    run_record::RunState& run = run_record::run_state;
    for (;;) {
        check_break();
        if (!wait_for_input(run.input_stream)) check_break();
        const std::int64_t got = run_record::read_some(run.input_stream, block, block_size);
        check_break();
        if (got < 0) {
            run.io_failed = true;
            return;
        }
        if (got == 0) {
            run.current_byte = -1;
            return;
        }
        const std::span<unsigned char> data(block, static_cast<std::size_t>(got));
        if (run.display_on == 1) {
            convert_with_display(run, data);
        } else {
            convert_stretch(run, data);
        }
        if (!run_record::write_all(run.output_stream, data.data(), got)) {
            check_break();  // the write may have stopped for a break
            run.io_failed = true;
            return;
        }
    }
}

}  // namespace app
