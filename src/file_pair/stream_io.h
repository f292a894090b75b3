// The reads and writes of the pair: a break ends them, a partial write is
// carried on, and a full pipe is waited for through what was handed in.
#pragma once

#include <cstdint>
#include <span>

#include "file_pair/file_pair.h"

namespace file_pair {

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on failure.
// Retries EINTR only when no break is pending. `position` counts the
// bytes read.
std::int64_t read_some(InputFile& input, unsigned char* buffer, std::int64_t size);
// Reads again, into `last`, the last `last.size()` bytes that read_some
// gave from a regular input; false when that input cannot tell them any
// more (or is no regular file).
bool read_again(const InputFile& input, std::span<unsigned char> last);
// After a read gave the end of the file: true when a regular input ended
// before the size it had at the open (it was cut meanwhile, or the file
// system lost its end), a failed read. Files of the kernel's own file
// systems (/proc, /sys), whose size is no promise, pass.
bool ended_before_its_size(InputFile& input);
// Writes a block of the copy: all `size` bytes, retrying partial writes
// and waiting for a full pipe; false on failure, and false (EINTR) as soon
// as a break is pending. `position` counts the bytes that reached the file.
bool write_block(OutputFile& output, const unsigned char* buffer, std::int64_t size);
// A pipe holds 64 KiB by default, so every block would wait for the reader
// several times: an output that is a pipe is enlarged to 1 MiB, or as far
// as the system allows; anything else is left alone.
void enlarge_pipe(const OutputFile& output);
// An output that is a pipe or FIFO gets an open file of its own that does
// not block (standard output's own stays as the caller has it): a full
// pipe then makes the write wait through the hook, which answers a
// resize, a continue or a foreground change meanwhile. Anything else, or
// a pipe that cannot be opened again, is left as it is.
void write_without_blocking(OutputFile& output);
}  // namespace file_pair
