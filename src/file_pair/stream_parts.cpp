#include "file_pair/stream_parts.h"

#include <cerrno>

#include <unistd.h>

namespace file_pair {

bool break_requested(const Hooks& hooks) { return hooks.break_requested != nullptr && hooks.break_requested(); }

bool closed_at_start(const Hooks& hooks, int fd) {
    return hooks.closed_at_start != nullptr && hooks.closed_at_start(fd);
}

void note(OpenFile& file, Failed what, int error) {
    if (file.failure.what == Failed::nothing) file.failure = {what, error};
}

void close_descriptor(OpenFile& file) {
    if (file.fd < 0) return;
    // Linux closes the descriptor even when close reports a failure: never retry.
    const int result = ::close(file.fd);
    file.fd = -1;
    if (result != 0 && errno != EINTR) note(file, Failed::close, errno);
}

void close_file(OutputFile& output) {
    if (output.directory >= 0) ::close(output.directory);
    output.directory = -1;
    close_descriptor(output);
}

}  // namespace file_pair
