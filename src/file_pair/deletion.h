// The deletion of the input with -K: whether it may go, and its unlink
// of the very file that was checked.
#pragma once

#include <string>

#include "file_pair/file_pair.h"
#include "input_entry.h"

namespace file_pair {

// The input's entry, held from the decision to the deletion (input_entry.h,
// of the system's folder), so that the check and the deletion go to the
// same file.
InputEntry open_input_entry(const std::string& path);
void close_input_entry(InputEntry& entry);

// Whether the input may be deleted now. Allowed only when deleting it
// cannot lose the user's only copy: it was asked for after a pass that read
// the input to the end (`asked`), neither file failed, the copy is on disk
// and, read back beside the input read again, is the input converted, and
// the entry itself is the regular, writable file that was read (not a link
// to it), unchanged in size, modification and change time since it was
// opened as well. The input is still open, so its inode number cannot have
// gone to another file.
enum class DeletionVerdict {
    allowed,
    copy_incomplete,         // not asked for after a whole pass, or a file failed
    copy_not_on_disk,        // the output is no regular file, or has no name left
    copy_unreadable,         // the copy's mode bits keep it from being read back
    copy_folder_unreadable,  // the copy's folder may not be read, to sync the copy's name there
    unreadable,              // the input cannot be read again, beside its copy
    gone,                    // nothing under the name
    symbolic_link,
    replaced,  // the name now names another file
    not_regular,
    write_protected,  // by its mode bits, or for this user
    modified,         // the file was written to during the run, or differs from the copy
};
DeletionVerdict deletion_verdict(bool asked, const InputFile& input, const OutputFile& output, const InputEntry& entry);
// Why the input stays, for the line that tells it; nullptr for allowed.
const char* kept_reason(DeletionVerdict verdict);

struct Deletion {
    DeletionVerdict verdict = DeletionVerdict::copy_incomplete;
    int error = 0;        // the rename's or the unlink's errno where the verdict allowed and it failed
    std::string left_as;  // where the entry found stays when it could not be put back
};
// The deletion the verdict allowed: the entry renamed aside to a name of
// the program's own in its folder (RENAME_NOREPLACE), checked there
// against the open input (device, inode, size and modification time),
// and only then unlinked. An entry that is not the input, or one that
// cannot be unlinked, is renamed back, and `deletion` says why; a rename
// that is refused keeps the input, with the system's reason.
void unlink_the_file_checked(const InputEntry& entry, const InputFile& input, Deletion& deletion);
// The verdict on `name`, and the deletion where it allows. The input stays open.
Deletion delete_input_if_safe(bool asked, const InputFile& input, const OutputFile& output, const std::string& name);

}  // namespace file_pair
