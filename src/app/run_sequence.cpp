#include "app/run_sequence.h"

#include <cerrno>
#include <cstdlib>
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
    // The speaker's recording must spare the named files at every end,
    // early or not, and the files opened under them.
    console::keep_recording_off_named(run.input_name.c_str());
    console::keep_recording_off_named(run.output_name.c_str());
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
    console::keep_recording_off(run.input_stream.fd);
    const bool as_it_is = run.output_standard_fd >= 0;
    const bool opened = as_it_is ? run_record::open_standard_descriptor(run.output_stream, run.output_standard_fd)
                                 : run_record::open_output(run.output_stream, run.output_name,
                                                           run_record::output_mode_for(run.input_stream));
    if (!opened) {
        const int reason = errno;
        exit_if_break();
        console::out(" Failed to open output file %s.\n", run.output_name.c_str());
        report_file_error(run.output_name, reason);
        end_early(status_failure);
    }
    console::keep_recording_off(run.output_stream.fd);
    // Emptying the input through another of its names would lose it.
    if (run.output_stream.identity == run.input_stream.identity) {
        console::out(" Failed to open output file %s.\n", run.output_name.c_str());
        console::out(" It is the input file itself; the input was left untouched.\n");
        end_early(status_failure);
    }
    // A second run on the same output would empty it under us and leave a
    // hole before our later writes: it must wait its turn, touching nothing.
    if (!as_it_is && !run_record::lock_output(run.output_stream)) {
        console::out(" Failed to open output file %s.\n", run.output_name.c_str());
        console::err("tarnoval: %s: locked by another process\n", run.output_name.c_str());
        end_early(status_failure);
    }
    if (!as_it_is && !run_record::truncate_output(run.output_stream)) {
        console::out(" Failed to open output file %s.\n", run.output_name.c_str());
        report_file_error(run.output_name, run.output_stream.error);
        end_early(status_failure);
    }
}

// Where the program's text goes is decided before any of it is printed
// (the integrity check's, an option's rejection, the cursor's bytes on a
// terminal): when the output is standard output's or standard error's own
// file, the copy must be all that goes there. The output's name is found
// by a silent scan of its own.
void decide_where_text_goes(int argc, char* argv[]) {
    run_record::RunState& run = run_record::run_state;
    options::OptionScanState& scan = options::option_scan_state;
    const options::OptionScanState fresh = scan;
    scan.report_errors = 0;
    std::string output_name;
    for (int letter; (letter = options::scan_option(argc, argv, option_spec)) != -1;) {
        if (letter == 'O' || letter == 'o') output_name = scan.option_arg != nullptr ? scan.option_arg : "";
    }
    scan = fresh;
    run.output_standard_fd = output_name.empty() ? -1 : run_record::names_standard_descriptor(output_name);
    if (run.output_standard_fd == 1) console::send_text_to_standard_error();
    if (run.output_standard_fd == 2) console::keep_errors_off_standard_error();
}

// Closes the output and, for -K after a whole pass, makes sure the copy is
// on disk before the exit routine may delete the input. The input stays
// open until the exit routine has decided: while it is open, no other file
// can take its inode number under its name.
void close_files() {
    run_record::RunState& run = run_record::run_state;
    // Another writer that emptied or cut the output meanwhile: the copy is
    // not what was written, and must not count as one. Its holes are looked
    // for when the input is to go.
    if (!run.io_failed && run.output_standard_fd < 0 &&
        !run_record::holds_what_was_written(run.output_stream, run.delete_input)) {
        run.io_failed = true;
    }
    const bool complete = run.current_byte == -1 && !run.io_failed;
    // Only a regular file can be known to be on disk; for anything else the
    // input stays. A failed sync of the file or of its directory is a
    // failed write.
    if (run.delete_input && complete && run.output_stream.regular) {
        run.output_on_disk = run_record::sync_to_disk(run.output_stream, run.output_name);
        if (!run.output_on_disk && run.output_stream.error != 0) run.io_failed = true;
    }
    run_record::give_back_reserved_space(run.output_stream);
    if (!run_record::close_stream(run.output_stream)) run.io_failed = true;
    // A break during the sync ends the run now; the copy has reached the
    // disk or not, and the exit routine decides on that.
    exit_if_break();
}

void report_io_failure() {
    const run_record::RunState& run = run_record::run_state;
    if (run.input_stream.error != 0 || run.input_stream.problem != nullptr) {
        console::err("tarnoval: %s: %s\n", run.input_name.c_str(), run_record::failure_reason(run.input_stream));
    }
    if (run.output_stream.error != 0 || run.output_stream.problem != nullptr) {
        console::err("tarnoval: %s: %s\n", run.output_name.c_str(), run_record::failure_reason(run.output_stream));
    }
}

}  // namespace

int process_entry(int argc, char* argv[]) {
    // --help and --version touch no file and no screen: a script may ask them.
    if (const int status = answer_standard_option(argc, argv); status >= 0) return status;
    run_record::RunState& run = run_record::run_state;
    run.delete_input = 0;
    run.beep_on_exit = 0;
    run.progress.estimate_55_shown = 0;
    run.progress.estimate_11_shown = 0;
    run.display_on = 1;
    run.changed_count = 0;
    // A run that a signal ends does not complete: the room reserved for the
    // whole copy is given back there too.
    console::on_fatal_signal([] { run_record::give_back_reserved_space(run_record::run_state.output_stream); });
    if (argc >= 2) decide_where_text_goes(argc, argv);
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

    console::out("\n%s", screen_header::banner_line);
    console::out("PLEASE WAIT........\n\n");
    open_files();
    run.input_length = run_record::stream_length(run.input_stream);
    if (run.display_on == 1) progress::draw_progress_screen(run.progress);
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
