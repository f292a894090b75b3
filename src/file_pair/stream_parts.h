// What the files of the stream share: file_stream.cpp opens and closes,
// stream_io.cpp reads and writes, copy_check.cpp syncs the copy and reads
// it back. Not the library's face (that is file_stream.h).
#pragma once

#include <string>

#include "file_pair/file_stream.h"

namespace file_pair {

bool break_requested(const Hooks& hooks);
bool closed_at_start(const Hooks& hooks, int fd);
// The first failure is the one to report: what follows it is its consequence.
void note(FileStream& stream, Failed what, int error = 0);
// The descriptors of the file and of its directory; the lock stays.
void close_file(FileStream& stream);
// With -K: the output's directory held for the sync, and the digest of
// what is written begun, for the reading back.
void prepare_for_deletion(FileStream& output, const std::string& name);

}  // namespace file_pair
