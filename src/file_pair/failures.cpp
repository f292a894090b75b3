// What failed in a file, told: file_stream.h's failed and failure_reason.
#include "file_pair/file_stream.h"

#include "file_basics/system_error.h"

namespace file_pair {

// Goes by the kind, not the error code: Failed::changed, for one, is noted without a code.
bool failed(const OpenFile& file) { return file.failure.what != Failed::nothing; }

// On Windows a system text sits in one static buffer, which the next such text overwrites.
const char* failure_reason(const Failure& failure) {
    switch (failure.what) {
        case Failed::same_file:
            return "it is the input file itself";
        case Failed::locked:
            return "locked by another process";
        case Failed::unsure:
            return "it may be standard output's file, which the system does not tell";
        case Failed::ended_early:
            return "the file ended before its size";
        case Failed::changed:
            return "the file was changed by another program during the copy";
        // Told by the system's code; Failed::nothing lands here too, so ask failed first.
        default:
            return file_basics::system_error_text(failure.error);
    }
}

}  // namespace file_pair
