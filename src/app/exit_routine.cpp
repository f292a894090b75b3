#include "app/exit_routine.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/contact_block.h"
#include "console/console.h"
#include "run_record/run_state.h"

namespace app {

void print_contact_head() {
    console::out("Questions or suggestions regarding Tarnoval should be directed\n");
    console::out("to the author\n");
    console::out("%s\n", contact_name);
}

bool input_may_be_deleted() {
    const run_record::RunState& run = run_record::run_state;
    if (run.delete_input != 1 || run.current_byte != -1 || run.io_failed || !run.output_on_disk) return false;
    if (!run.input_stream.regular) return false;
    // The name may have been pointed at another file since it was opened.
    struct stat now {};
    // Not a regular file now: the name was reused, perhaps with the old inode number.
    if (::stat(run.input_name.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) return false;
    if (now.st_dev != run.input_stream.device || now.st_ino != run.input_stream.inode) return false;
    // A write-protected file is kept, as a read-only file would be; the mode
    // bits count even for a user whom the system would let write anyway.
    constexpr mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
    return (now.st_mode & write_bits) != 0 && ::access(run.input_name.c_str(), W_OK) == 0;
}

void exit_routine() {
    const run_record::RunState& run = run_record::run_state;
    if (input_may_be_deleted()) {
        ::unlink(run.input_name.c_str());  // a failed deletion is not reported
    }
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
