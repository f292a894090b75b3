// What the files of the pair share: file_stream.cpp opens and closes,
// stream_io.cpp reads and writes, copy_check.cpp syncs the copy and reads
// it back. Not the library's face (that is file_pair.h).
#pragma once

#include "file_pair/file_pair.h"

namespace file_pair {

bool break_requested(const Hooks& hooks);
bool closed_at_start(const Hooks& hooks, int fd);
// The first failure is the one to report: what follows it is its consequence.
void note(OpenFile& file, Failed what, int error = 0);
// The file's descriptor.
void close_descriptor(OpenFile& file);
// The descriptors of the output and of its directory; the lock stays.
void close_file(OutputFile& output);

}  // namespace file_pair
