// The deletion of the input with -K: whether it may go, and its unlink.
#pragma once

#include <string>

#include "file_pair/file_stream.h"

namespace file_pair {

// The input's directory, held open from the decision to the deletion, and
// the input's entry in it: the check and the unlink go through the same
// directory, so one swapped for a link in between cannot redirect them.
struct InputEntry {
    int directory = -1;
    std::string name;
};
InputEntry open_input_entry(const std::string& path);
void close_input_entry(InputEntry& entry);

// Whether the input may be deleted now. Allowed only when deleting it
// cannot lose the user's only copy: it was asked for after a pass that read
// the input to the end (`asked`), neither file failed, the copy is on disk,
// and the entry itself is the regular, writable file that was read (not a
// link to it), unchanged in size, modification and change time since it
// was opened (a rewrite that puts the modification time back still changes
// the change time). The input is still open, so its inode number cannot
// have gone to another file.
enum class DeletionVerdict {
    allowed,
    kept,           // not asked for, not safe, or nothing there: silent
    kept_replaced,  // the name now names another file
    kept_modified,  // the file was written to during the run
};
DeletionVerdict deletion_verdict(bool asked, const FileStream& input, const FileStream& output,
                                 const InputEntry& entry);
// The verdict on `name`, and the unlink where it allows; a failed unlink
// is not told apart from a deletion. The input stays open.
DeletionVerdict delete_input_if_safe(bool asked, const FileStream& input, const FileStream& output,
                                     const std::string& name);

}  // namespace file_pair
