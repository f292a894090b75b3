#include "app/run_sequence.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/break_handler.h"
#include "app/convert_pass.h"
#include "app/exit_routine.h"
#include "app/integrity_check.h"
#include "app/standard_options.h"
#include "app/usage_screens.h"
#include "console/console.h"
#include "options/scan_option.h"
#include "progress/progress_screen.h"
#include "progress/run_timing.h"
#include "run_record/run_state.h"
#include "screen_header/screen_header.h"

namespace app {
namespace {

constexpr const char* option_spec = "tTkKI:i:O:o:Ss";

void dispatch_option(int letter) {
    run_record::RunState& run = run_record::run_state;
    const char* option_arg = options::option_scan_state.option_arg;
    switch (letter) {
        case 'I':
        case 'i':
            run.input_name = option_arg != nullptr ? option_arg : "";
            break;
        case 'O':
        case 'o':
            run.output_name = option_arg != nullptr ? option_arg : "";
            break;
        case 'K':
        case 'k':
            run.delete_input = 1;
            break;
        case 'T':
        case 't':
            run.beep_on_exit = 1;
            break;
        case 'S':
        case 's':
            run.display_on = 0;
            break;
        default:  // the scanner's '?' has been reported already
            break;
    }
}

void open_files() {
    run_record::RunState& run = run_record::run_state;
    if (run.input_name.empty()) {
        console::out("You Did not enter a input file name\n\n");
        end_early(status_missing_name);
    }
    if (run.output_name.empty()) {
        console::out("You Did not enter a output file name\n\n");
        end_early(status_missing_name);
    }
    if (!run_record::open_input(run.input_stream, run.input_name)) {
        const int reason = errno;
        exit_if_break();
        console::out(" Failed to open input file %s.\n", run.input_name.c_str());
        report_file_error(run.input_name, reason);
        end_early(status_failure);
    }
    const bool opened = run.output_is_standard_output ? run_record::open_standard_output(run.output_stream)
                                                      : run_record::open_output(run.output_stream, run.output_name);
    if (!opened) {
        const int reason = errno;
        exit_if_break();
        console::out(" Failed to open output file %s.\n", run.output_name.c_str());
        report_file_error(run.output_name, reason);
        end_early(status_failure);
    }
    // Emptying the input through another of its names would lose it.
    if (run.output_stream.device == run.input_stream.device &&
        run.output_stream.inode == run.input_stream.inode) {
        console::out(" Failed to open output file %s.\n", run.output_name.c_str());
        console::out(" It is the input file itself; the input was left untouched.\n");
        end_early(status_failure);
    }
    if (!run.output_is_standard_output && !run_record::truncate_output(run.output_stream)) {
        console::out(" Failed to open output file %s.\n", run.output_name.c_str());
        report_file_error(run.output_name, run.output_stream.error);
        end_early(status_failure);
    }
    console::keep_recording_off(run.input_stream.fd);
    console::keep_recording_off(run.output_stream.fd);
}

// Closes the output and, for -K after a whole pass, makes sure the copy is
// on disk before the exit routine may delete the input. The input stays
// open until the exit routine has decided: while it is open, no other file
// can take its inode number under its name.
void close_files() {
    run_record::RunState& run = run_record::run_state;
    const bool complete = run.current_byte == -1 && !run.io_failed;
    // Only a regular file can be known to be on disk; for anything else the
    // input stays. A failed fsync of the file is a failed write.
    if (run.delete_input && complete && run.output_stream.regular) {
        run.output_on_disk = run_record::sync_to_disk(run.output_stream, run.output_name);
        if (!run.output_on_disk && run.output_stream.error != 0) run.io_failed = true;
    }
    if (!run_record::close_stream(run.output_stream)) run.io_failed = true;
}

void report_io_failure() {
    const run_record::RunState& run = run_record::run_state;
    if (run.input_stream.error != 0) {
        console::out("read error on %s: %s\n", run.input_name.c_str(), std::strerror(run.input_stream.error));
    }
    if (run.output_stream.error != 0) {
        console::out("write error on %s: %s\n", run.output_name.c_str(), std::strerror(run.output_stream.error));
    }
}

}  // namespace

int process_entry(int argc, char* argv[]) {
    // --help and --version touch no file and no screen: a script may ask them.
    if (answer_standard_option(argc, argv)) return status_ok;
    run_record::RunState& run = run_record::run_state;
    run.delete_input = 0;
    run.beep_on_exit = 0;
    run.estimate_55_shown = 0;
    run.estimate_11_shown = 0;
    run.display_on = 1;
    run.changed_count = 0;
    console::set_cursor_shape(console::CursorShape::hidden);
    static_cast<void>(std::atexit(exit_routine));  // 32 registrations are guaranteed
    run_integrity_check();
    if (argc < 2) {
        show_usage_screens();
        std::exit(status_ok);
    }

    run.output_name.clear();
    run.input_name.clear();
    for (int letter; (letter = options::scan_option(argc, argv, option_spec)) != -1;) dispatch_option(letter);
    // The copy on standard output must be all that goes there, from the banner on.
    run.output_is_standard_output = !run.output_name.empty() && run_record::names_standard_output(run.output_name);
    if (run.output_is_standard_output) console::send_text_to_standard_error();

    console::out("\n%s", screen_header::banner_line);
    console::out("PLEASE WAIT........\n\n");
    open_files();
    run.input_length = run_record::stream_length(run.input_stream);
    if (run.display_on == 1) progress::draw_progress_screen();
    convert_pass();
    close_files();
    console::set_cursor_shape(console::CursorShape::normal);

    console::out("\n");
    if (run.display_on == 0) {
        std::uint64_t minutes = 0;
        std::uint32_t seconds = 0;
        progress::elapsed_min_sec(&minutes, &seconds);
        console::out("Elapsed Time Tarnoval         --->  %llu Minute(s) and %u Second(s)\n",
                     static_cast<unsigned long long>(minutes), seconds);
    }
    console::out("Number of byte(s) change          %llu\n", static_cast<unsigned long long>(run.changed_count));
    if (run.io_failed) {
        report_io_failure();
        return status_failure;
    }
    return status_ok;
}

void report_file_error(const std::string& name, int error) {
    errno = error;
    console::report_error(("tarnoval: " + name).c_str());
}

void end_early(int status) {
    print_contact_head();
    console::set_cursor_shape(console::CursorShape::normal);
    std::exit(status);
}

}  // namespace app
