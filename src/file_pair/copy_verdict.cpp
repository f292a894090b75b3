#include "file_pair/copy_verdict.h"

#include "file_pair/copy_check.h"
#include "file_pair/space_reservation.h"
#include "file_pair/stream_parts.h"

namespace file_pair {

CopyCheck copy_verdict(OutputFile& output, const InputFile& input, const ComparisonResult& found,
                       const FileStamp& copy_now, std::int64_t input_size_now) {
    const bool grown = !output.shared_with_caller && copy_now.size != output.position;
    if (copy_now != output.after_pass && (grown || found.found != Comparison::same)) {
        note(output, Failed::changed);
        return CopyCheck::not_made;
    }
    if (found.found == Comparison::failed && found.in_the_copy) {
        note(output, Failed::read, found.error);
        return CopyCheck::not_made;
    }
    if (found.found == Comparison::failed) return CopyCheck::input_unreadable;
    if (found.found != Comparison::same || input_size_now != input.position) return CopyCheck::input_differs;
    return CopyCheck::verified;
}

void finish_output(OutputFile& output, const InputFile& input, bool read_to_end, bool for_deletion) {
    // Another writer that emptied or cut the output meanwhile: the copy is
    // not what was written, and must not count as one.
    bool sound = !failed(input) && !failed(output);
    if (sound && !output.shared_with_caller) sound = holds_what_was_written(output);
    // Only a regular file can be known to be on disk; for anything else the
    // input stays.
    if (for_deletion && sound && read_to_end && output.regular) {
        // The copy as the pass left it: another writer moves its size or times.
        output.after_pass = stamp_of(output.fd);
        if (sync_to_disk(output)) output.check = read_back(output, input);
    }
    give_back_reserved_space(output);
    close_file(output);
}

}  // namespace file_pair
