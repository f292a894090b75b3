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

DeletionVerdict deletion_verdict() {
    const run_record::RunState& run = run_record::run_state;
    const run_record::FileStream& input = run.input_stream;
    if (run.delete_input != 1 || run.current_byte != -1 || run.io_failed || !run.output_on_disk) {
        return DeletionVerdict::kept;
    }
    // The name itself, never what a symbolic link points to: unlinking a
    // link (perhaps /dev/stdin) would delete the link, not the file read.
    struct stat now {};
    if (::lstat(run.input_name.c_str(), &now) != 0) return DeletionVerdict::kept;  // gone already
    if (S_ISLNK(now.st_mode)) return DeletionVerdict::kept;
    if (now.st_dev != input.device || now.st_ino != input.inode) return DeletionVerdict::kept_replaced;
    if (!S_ISREG(now.st_mode)) return DeletionVerdict::kept;
    // An append or a rewrite since the open holds data the copy lacks.
    if (now.st_size != input.opened_size || now.st_mtim.tv_sec != input.opened_mtime.tv_sec ||
        now.st_mtim.tv_nsec != input.opened_mtime.tv_nsec) {
        return DeletionVerdict::kept_modified;
    }
    // A write-protected file is kept, as a read-only file would be; the mode
    // bits count even for a user whom the system would let write anyway.
    constexpr mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
    if ((now.st_mode & write_bits) == 0 || ::access(run.input_name.c_str(), W_OK) != 0) return DeletionVerdict::kept;
    return DeletionVerdict::allowed;
}

void exit_routine() {
    run_record::RunState& run = run_record::run_state;
    switch (deletion_verdict()) {
        case DeletionVerdict::allowed:
            ::unlink(run.input_name.c_str());  // a failed deletion is not reported
            break;
        case DeletionVerdict::kept_replaced:
            console::err("Input file %s not deleted: it was replaced during the copy.\n", run.input_name.c_str());
            break;
        case DeletionVerdict::kept_modified:
            console::err("Input file %s not deleted: it changed during the copy.\n", run.input_name.c_str());
            break;
        case DeletionVerdict::kept:
            break;
    }
    // Only now may its inode go; a close failure of a file only read loses nothing.
    static_cast<void>(run_record::close_stream(run.input_stream));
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
