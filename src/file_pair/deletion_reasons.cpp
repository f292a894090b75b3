// What the deletion is on every system: its order (the verdict, then the
// removal of the very file checked), what the verdict rests on before the
// input's entry is looked at, and the reason each verdict tells.
#include "file_pair/deletion.h"

#include "file_pair/file_stream.h"
#include "file_pair/stream_parts.h"

namespace file_pair {

DeletionVerdict verdict_of_the_copy(bool asked, const InputFile& input, const OutputFile& output) {
    if (!asked || failed(input) || failed(output)) return DeletionVerdict::copy_incomplete;
    // Only a regular input is read back beside its copy; anything else is
    // never deleted, and its entry says why.
    if (input.regular) {
        switch (output.check) {
            case CopyCheck::verified:
                break;
            case CopyCheck::not_made:
                return DeletionVerdict::copy_not_on_disk;
            case CopyCheck::unreadable:
                return DeletionVerdict::copy_unreadable;
            case CopyCheck::folder_unreadable:
                return DeletionVerdict::copy_folder_unreadable;
            case CopyCheck::input_differs:
                return DeletionVerdict::modified;
            case CopyCheck::input_unreadable:
                return DeletionVerdict::unreadable;
        }
    }
    return DeletionVerdict::allowed;
}

const char* kept_reason(DeletionVerdict verdict) {
    switch (verdict) {
        case DeletionVerdict::allowed:
            return nullptr;
        case DeletionVerdict::copy_incomplete:
            return "the copy is not complete";
        case DeletionVerdict::copy_not_on_disk:
            return "the copy is not known to be on a disk";
        case DeletionVerdict::copy_unreadable:
            return "the copy cannot be read back";
        case DeletionVerdict::copy_folder_unreadable:
            return "the copy's folder cannot be read to be synced";
        case DeletionVerdict::unreadable:
            return "it cannot be read again";
        case DeletionVerdict::gone:
            return "it is no longer there";
        case DeletionVerdict::symbolic_link:
            return "it is a symbolic link";
        case DeletionVerdict::replaced:
            return "it was replaced during the copy";
        case DeletionVerdict::not_regular:
            return "it is not a regular file";
        case DeletionVerdict::write_protected:
            return "it is write-protected";
        case DeletionVerdict::modified:
            return "it changed during the copy";
    }
    return nullptr;
}

Deletion delete_input_if_safe(bool asked, const InputFile& input, const OutputFile& output, const std::string& name) {
    Deletion deletion;
    if (!asked) return deletion;
    InputEntry entry = open_input_entry(name);
    deletion.verdict = deletion_verdict(asked, input, output, entry);
    if (deletion.verdict == DeletionVerdict::allowed) unlink_the_file_checked(entry, input, deletion);
    close_input_entry(entry);
    return deletion;
}

}  // namespace file_pair
