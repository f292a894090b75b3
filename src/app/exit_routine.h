// The exit routine that ends every ordinary run, and the contact block.
#pragma once

#include <string>

namespace app {

// Deletion (-K), beep (-T), a line feed, the contact block, cursor normal.
void exit_routine();
// Lines 1 to 3 of the contact block, as the early ends print them.
void print_contact_head();

// The input's directory, held open from the decision to the deletion, and
// the input's entry in it: the check and the unlink go through the same
// directory, so one swapped for a link in between cannot redirect them.
struct InputEntry {
    int directory = -1;
    std::string name;
};
InputEntry open_input_entry(const std::string& path);
void close_input_entry(InputEntry& entry);

// Whether -K may delete the input now. Allowed only when deleting it cannot
// lose the user's only copy: the pass read it to the end, nothing failed,
// the copy is on disk, and the entry itself is the regular, writable file
// that was read (not a link to it), unchanged in size, modification and
// change time since it was opened (a rewrite that puts the modification
// time back still changes the change time). The input is still open, so
// its inode number cannot have gone to another file.
enum class DeletionVerdict {
    allowed,
    kept,           // not asked for, not safe, or nothing there: silent
    kept_replaced,  // the name now names another file
    kept_modified,  // the file was written to during the run
};
DeletionVerdict deletion_verdict(const InputEntry& entry);

}  // namespace app
