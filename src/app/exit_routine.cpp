#include "app/exit_routine.h"

#include <cstring>

#include "app/contact_block.h"
#include "console/console.h"
#include "file_pair/deletion.h"
#include "file_pair/file_stream.h"
#include "app/run_state.h"

namespace app {

void print_contact_head() {
    console::out("Questions or suggestions regarding Tarnoval should be directed\n");
    console::out("to the author\n");
    console::out("%s\n", contact_name);
}

namespace {

// With -K, once the input was opened: deleted, or one line that says why
// not. Neither changes the status: the copy stands either way.
void delete_input_as_asked(const RunState& run) {
    if (run.delete_input != 1 || run.files.input.fd == file_basics::no_file) return;
    const bool asked = run.current_byte == -1;
    const file_pair::Deletion deletion = file_pair::delete_input_if_safe(asked, run.files.input, run.files.output,
                                                                         run.input_name);
    const char* reason = deletion.error != 0 ? std::strerror(deletion.error) : file_pair::kept_reason(deletion.verdict);
    if (deletion.error == 0 && deletion.verdict == file_pair::DeletionVerdict::copy_folder_unreadable) {
        // Which folder: the one of the file, wherever the name given led.
        console::err("Input file %s not deleted: the copy's folder %s cannot be read to be synced.\n",
                     console::shown_name(run.input_name).c_str(),
                     console::shown_name(run.files.output.directory_name).c_str());
    } else if (reason != nullptr) {
        console::err("Input file %s not deleted: %s.\n", console::shown_name(run.input_name).c_str(), reason);
    }
    // The file found under the name when it was renamed aside could not
    // be put back: another one has taken the name since.
    if (!deletion.left_as.empty()) {
        console::err("The file that stood as %s is now %s in its folder.\n",
                     console::shown_name(run.input_name).c_str(), deletion.left_as.c_str());
    }
}

}  // namespace

void exit_routine() {
    RunState& run = run_state;
    delete_input_as_asked(run);
    // Only now may its inode go; a close failure of a file only read loses
    // nothing. The output's lock has guarded the copy up to here.
    file_pair::close_stream(run.files.input);
    file_pair::close_stream(run.files.output);
    if (run.beep_on_exit == 1) {
        console::tone_on(100);
        console::wait_ms(100);
        console::tone_off();
        console::tone_on(50);
        console::wait_ms(50);
        console::tone_off();
        console::tone_on(100);
        console::wait_ms(100);
        console::tone_off();
    }
    console::out("\n");
    print_contact_head();
    console::out("%s\n", contact_address);
    console::out("%s\n\n", contact_town);
    console::out("%s\n\n", contact_phone);
    console::set_cursor_shape(console::CursorShape::normal);
}

}  // namespace app
