// The open and the close of the pair's files: an input for binary
// reading, an output refused before it is emptied when it is the input or
// another run holds it, standard output or error taken as they are.
#pragma once

#include <cstdint>
#include <string>

#include "file_pair/file_pair.h"

namespace file_pair {

bool failed(const OpenFile& file);
// The reason of a failure, for a report.
const char* failure_reason(const Failure& failure);

// Binary reading. A name of a standard descriptor that the caller left
// closed (/dev/stdin with standard input closed) fails with EBADF.
bool open_input(InputFile& input, const std::string& name, const Hooks& hooks);
// Opens `name` for binary writing as the copy of `input`: created with a
// regular input's permission bits under the umask (an existing file keeps
// its own); refused, before it is emptied, when it is the input itself or
// another run holds its lock; then emptied. The exclusive lock is held
// until close_stream, so that a second run cannot empty the file under us;
// where the file system has no locks (ENOLCK, EOPNOTSUPP) the run goes on
// without, and a deletion rests on reading the copy back. With
// `for_deletion` the directory that holds the file is opened too, for the
// sync, and a digest of what is written is kept. On failure
// `output.failure` says why.
bool open_output(OutputFile& output, const std::string& name, const InputFile& input, const Hooks& hooks,
                 bool for_deletion);
// 1 when `name` is a name of the file or pipe that standard output already
// is (/dev/stdout, /proc/self/fd/1, or its own name), else 2 when it is one
// of standard error's; -1 for anything else; `standard_unsure` where the
// system tells too little of a standard descriptor's file to know.
constexpr int standard_unsure = -2;
int names_standard_descriptor(const std::string& name, const Hooks& hooks);
// Standard output or standard error (`fd` 1 or 2) as the output, as it is:
// the same open file, so an append stays an append and a pipe a pipe;
// never emptied, never reserved on, but refused when it is the input itself.
bool open_standard_output(OutputFile& output, int fd, const std::string& name, const InputFile& input,
                          const Hooks& hooks, bool for_deletion);
std::int64_t stream_length(const OpenFile& file);

// Closes the file; the output's directory held with it and its lock too.
void close_stream(InputFile& input);
void close_stream(OutputFile& output);

}  // namespace file_pair
