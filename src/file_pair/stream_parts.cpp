/*
 * Asks the caller's optional hooks, an unset one answering false, and records a file's failure.
 */
#include "file_pair/stream_parts.h"

namespace file_pair {

bool break_requested(const Hooks& hooks) { return hooks.break_requested != nullptr && hooks.break_requested(); }

bool closed_at_start(const Hooks& hooks, int fd) {
    return hooks.closed_at_start != nullptr && hooks.closed_at_start(fd);
}

void note(OpenFile& file, Failed what, int error) {
    // A close that fails after a failed write leaves Failed::write standing.
    if (file.failure.what == Failed::nothing) file.failure = {what, error};
}

}  // namespace file_pair
