// What the files of the pair share: file_stream.cpp opens and closes,
// stream_io.cpp reads and writes, copy_check.cpp syncs the copy and reads
// it back, each in the system's folder (unix/, win/); copy_comparison.cpp
// compares. Not the library's face (that is file_pair.h).
#pragma once

#include <cstdint>

#include "file_pair/deletion.h"
#include "file_pair/file_pair.h"
#include "file_pair/file_stream.h"

namespace file_pair {

bool break_requested(const Hooks& hooks);
bool closed_at_start(const Hooks& hooks, int fd);
// The first failure is the one to report: what follows it is its consequence.
void note(OpenFile& file, Failed what, int error = 0);
// Reads exactly `size` bytes at `offset` unless the file ends first: the
// count read, or -1 on failure (last_error says why). Leaves the file's
// position where a system leaves it (Windows moves it).
std::int64_t read_fully_at(NativeFile fd, unsigned char* buffer, std::int64_t size, std::int64_t offset);
// The file will be read once, straight through, `length` bytes from `from`.
void will_read_through(NativeFile fd, std::int64_t from, std::int64_t length);
// The error of the last call that failed: errno, or GetLastError's code.
int last_error();
// The verdict on the deletion by what the pass and the reading back found,
// before the input's entry is looked at: allowed when they allow it.
DeletionVerdict verdict_of_the_copy(bool asked, const InputFile& input, const OutputFile& output);
// The file's descriptor.
void close_descriptor(OpenFile& file);
// The descriptors of the output and of its directory; the lock stays.
void close_file(OutputFile& output);
// Closes what an open had made and keeps only why it failed: false, for
// the open to return.
template <typename File>
bool fail_open(File& file, Failed what, int error) {
    close_stream(file);
    const Hooks hooks = file.hooks;
    file = File{};
    file.hooks = hooks;
    file.failure = {what, error};
    return false;
}

}  // namespace file_pair
