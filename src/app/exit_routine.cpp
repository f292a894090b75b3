#include "app/exit_routine.h"

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/contact_block.h"
#include "console/console.h"
#include "console/file_identity.h"
#include "run_record/file_stream.h"
#include "run_record/run_state.h"

namespace app {

void print_contact_head() {
    console::out("Questions or suggestions regarding Tarnoval should be directed\n");
    console::out("to the author\n");
    console::out("%s\n", contact_name);
}

InputEntry open_input_entry(const std::string& path) {
    run_record::PathParts parts = run_record::split_path(path);
    InputEntry entry;
    entry.name = std::move(parts.name);
    entry.directory = ::open(parts.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return entry;
}

void close_input_entry(InputEntry& entry) {
    if (entry.directory >= 0) ::close(entry.directory);
    entry.directory = -1;
}

DeletionVerdict deletion_verdict(const InputEntry& entry) {
    const run_record::RunState& run = run_record::run_state;
    const run_record::FileStream& input = run.input_stream;
    if (run.delete_input != 1 || run.current_byte != -1 || run.io_failed || !run.output_on_disk) {
        return DeletionVerdict::kept;
    }
    if (entry.directory < 0 || entry.name.empty()) return DeletionVerdict::kept;
    // The entry itself, never what a symbolic link points to: unlinking a
    // link (perhaps /dev/stdin) would delete the link, not the file read.
    struct stat now {};
    const char* name = entry.name.c_str();
    if (::fstatat(entry.directory, name, &now, AT_SYMLINK_NOFOLLOW) != 0) return DeletionVerdict::kept;  // gone
    if (S_ISLNK(now.st_mode)) return DeletionVerdict::kept;
    if (console::identity_of(now) != input.identity) return DeletionVerdict::kept_replaced;
    if (!S_ISREG(now.st_mode)) return DeletionVerdict::kept;
    // A write-protected file is kept, as a read-only file would be; the mode
    // bits count even for a user whom the system would let write anyway.
    constexpr mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
    if ((now.st_mode & write_bits) == 0 || ::faccessat(entry.directory, name, W_OK, 0) != 0) {
        return DeletionVerdict::kept;
    }
    // An append or a rewrite since the open holds data the copy lacks; a
    // rewrite whose modification time was put back (touch -d, an archive
    // extraction) still shows in the change time, which no one can set.
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if (now.st_size != input.opened_size || !same(now.st_mtim, input.opened_mtime) ||
        !same(now.st_ctim, input.opened_ctime)) {
        return DeletionVerdict::kept_modified;
    }
    return DeletionVerdict::allowed;
}

void exit_routine() {
    run_record::RunState& run = run_record::run_state;
    // A run broken off in mid-pass still holds the room reserved for the
    // whole copy.
    run_record::give_back_reserved_space(run.output_stream);
    InputEntry entry;
    if (run.delete_input == 1 && run.current_byte == -1) entry = open_input_entry(run.input_name);
    switch (deletion_verdict(entry)) {
        case DeletionVerdict::allowed:
            ::unlinkat(entry.directory, entry.name.c_str(), 0);  // a failed deletion is not reported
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
    close_input_entry(entry);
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
