#include "file_pair/copy_verdict.h"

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

}  // namespace file_pair
