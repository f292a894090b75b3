#include "app/run_sequence.h"

#include <cstdlib>
#include <string>

#include "app/break_handler.h"
#include "app/convert_pass.h"
#include "app/exit_routine.h"
#include "app/exit_status.h"
#include "app/integrity_check.h"
#include "app/run_end.h"
#include "app/standard_options.h"
#include "app/usage_screens.h"
#include "console/console.h"
#include "console_descriptor.h"
#include "file_pair/copy_check.h"
#include "file_pair/file_stream.h"
#include "options/scan_option.h"
#include "progress/progress_screen.h"
#include "progress/run_timing.h"
#include "app/run_state.h"
#include "screen_header/screen_header.h"
#include "upcase/upcase.h"

namespace app {
namespace {

constexpr const char* option_spec = "tTkKI:i:O:o:Ss";

// What the files need of the console: a break ends a blocked open, read or
// write; a full pipe is waited for through the console, which answers a
// resize meanwhile; the stand-ins on closed standard descriptors. And the
// conversion, to read a copy back beside its input; and the fatal signals
// caught before room is reserved, which the run's fatal hook gives back.
constexpr file_pair::Hooks console_hooks{
    [] { return console::break_requested(); },
    [](file_basics::NativeFile file) { static_cast<void>(console::wait_writable(console_descriptor(file))); },
    [](int fd) { return console::closed_at_start(fd); },
    upcase::upcase_block,
    [] { console::catch_fatal_signals(); },
};

void dispatch_option(int letter) {
    RunState& run = run_state;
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

// An output that cannot be had: the Part's line on standard output, the
// reason on standard error.
[[noreturn]] void output_not_opened(const file_pair::Failure& failure) {
    const RunState& run = run_state;
    if (failure.what == file_pair::Failed::open) exit_if_break();
    console::out(" Failed to open output file %s.\n", console::shown_name(run.output_name).c_str());
    if (failure.what == file_pair::Failed::same_file) {
        console::out(" It is the input file itself; the input was left untouched.\n");
    }
    console::report_reason(run.output_name, file_pair::failure_reason(failure));
    end_early(status_failure);
}

void open_files() {
    RunState& run = run_state;
    // The speaker's recording must spare the named files at every end,
    // early or not, and the files opened under them.
    console::keep_recording_off_named(run.input_name.c_str());
    console::keep_recording_off_named(run.output_name.c_str());
    if (run.input_name.empty()) {
        console::out("You Did not enter a input file name\n\n");
        console::report_reason("no input file name (-I)");
        end_early(status_missing_name);
    }
    if (run.output_name.empty()) {
        console::out("You Did not enter a output file name\n\n");
        console::report_reason("no output file name (-O)");
        end_early(status_missing_name);
    }
    // An open may wait (a FIFO without a writer): the banner is seen meanwhile.
    console::present_if_changed();
    if (!file_pair::open_input(run.files.input, run.input_name, console_hooks)) {
        exit_if_break();
        console::out(" Failed to open input file %s.\n", console::shown_name(run.input_name).c_str());
        console::report_reason(run.input_name, file_pair::failure_reason(run.files.input.failure));
        end_early(status_failure);
    }
    console::keep_recording_off(console_descriptor(run.files.input.fd));
    if (run.output_standard_fd == file_pair::standard_unsure) output_not_opened({file_pair::Failed::unsure, 0});
    // The sync and the reading back are needed only before a deletion.
    const bool for_deletion = run.delete_input == 1;
    const bool opened = run.output_standard_fd >= 0
                            ? file_pair::open_standard_output(run.files.output, run.output_standard_fd, run.output_name,
                                                              run.files.input, console_hooks, for_deletion)
                            : file_pair::open_output(run.files.output, run.output_name, run.files.input, console_hooks,
                                                     for_deletion);
    if (!opened) output_not_opened(run.files.output.failure);
    console::keep_recording_off(console_descriptor(run.files.output.fd));
}

// Where the program's text goes is decided before any of it is printed
// (the integrity check's, an option's rejection, the cursor's bytes on a
// terminal): when the output is standard output's or standard error's own
// file, the copy must be all that goes there. The output's name is found
// by a silent scan of its own.
void decide_where_text_goes(int argc, char* argv[]) {
    RunState& run = run_state;
    options::OptionScanState& scan = options::option_scan_state;
    // The scanner keeps its place in the process-wide record: the real scan
    // later must start where this one did, with errors reported again.
    const options::OptionScanState fresh = scan;
    scan.report_errors = 0;
    std::string output_name;
    for (int letter; (letter = options::scan_option(argc, argv, option_spec)) != -1;) {
        if (letter == 'O' || letter == 'o') output_name = scan.option_arg != nullptr ? scan.option_arg : "";
    }
    scan = fresh;
    run.output_standard_fd = output_name.empty() ? -1
                                                 : file_pair::names_standard_descriptor(output_name, console_hooks);
    // Where it may be standard output's file, the text keeps off it too; the
    // output is then refused at its open.
    if (run.output_standard_fd == 1 || run.output_standard_fd == file_pair::standard_unsure) {
        console::send_text_to_standard_error();
    }
    if (run.output_standard_fd == 2) console::keep_errors_off_standard_error();
}

// Closes the output and, for -K after a whole pass, makes sure the copy is
// on disk before the exit routine may delete the input. The input stays
// open until the exit routine has decided: while it is open, no other file
// can take its inode number under its name.
void close_files() {
    RunState& run = run_state;
    file_pair::finish_output(run.files.output, run.files.input, run.current_byte == -1, run.delete_input == 1);
    // A break during the sync ends the run now; the copy has reached the
    // disk or not, and the exit routine decides on that.
    exit_if_break();
}

void report_io_failure() {
    const RunState& run = run_state;
    if (file_pair::failed(run.files.input)) {
        console::report_reason(run.input_name, file_pair::failure_reason(run.files.input.failure));
    }
    if (file_pair::failed(run.files.output)) {
        console::report_reason(run.output_name, file_pair::failure_reason(run.files.output.failure));
    }
}

}  // namespace

int process_entry(int argc, char* argv[]) {
    // --help and --version touch no file and no screen: a script may ask them.
    if (const int status = answer_standard_option(argc, argv); status >= 0) return status;
    RunState& run = run_state;
    run.delete_input = 0;
    run.beep_on_exit = 0;
    run.progress.estimate_55_shown = 0;
    run.progress.estimate_11_shown = 0;
    run.display_on = 1;
    run.changed_count = 0;
    // A run that a signal ends does not complete: the room reserved for the
    // whole copy is given back there too. No clock ends the run as the
    // abnormal end.
    console::on_fatal_signal(give_back_what_the_run_holds);
    progress::on_clock_unavailable([] { end_run(status_no_clock); });
    if (argc >= 2) decide_where_text_goes(argc, argv);
    console::set_cursor_shape(console::CursorShape::hidden);
    static_cast<void>(std::atexit(exit_routine));  // 32 registrations are guaranteed
    run_integrity_check();
    if (argc < 2) {
        show_usage_screens();
        end_run(status_ok);
    }

    run.output_name.clear();
    run.input_name.clear();
    for (int letter; (letter = options::scan_option(argc, argv, option_spec)) != -1;) dispatch_option(letter);

    // The progress screen will take the screen: the banner stands on it
    // already, and nothing of ours on the normal screen.
    if (run.display_on == 1) console::take_screen_ahead();
    console::out("\n%s", screen_header::banner_line);
    console::out("PLEASE WAIT........\n\n");
    open_files();
    run.input_length = file_pair::stream_length(run.files.input);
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
    if (file_pair::failed(run.files.input) || file_pair::failed(run.files.output)) {
        report_io_failure();
        return status_failure;
    }
    return status_ok;
}

}  // namespace app
