// The input and output files: plain descriptors with the failure of each
// operation kept, so that a read error is never taken for the end of a file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

#include "console/file_identity.h"

namespace run_record {

struct FileStream {
    int fd = -1;
    std::int64_t position = 0;       // bytes read from (or handed to) the stream so far
    int error = 0;                   // errno of the first failed operation, 0 if none
    console::FileIdentity identity;  // of the open file
    bool regular = false;
    mode_t mode = 0;               // type and permission bits at the open
    std::int64_t opened_size = 0;  // size, modification and change time at the open
    timespec opened_mtime{};
    timespec opened_ctime{};
    bool callers = false;           // the caller's open file (a standard descriptor), shared
    std::int64_t reserved = 0;      // bytes reserved on the disk beyond what is written
    const char* problem = nullptr;  // a failure that has no errno, said in words
};

// The reason of the stream's failure, for a report.
const char* failure_reason(const FileStream& stream);

// Binary reading. A name of a standard descriptor that the caller left
// closed (/dev/stdin with standard input closed) fails, errno EBADF.
bool open_input(FileStream& stream, const std::string& name);
// Binary writing: creates the file if needed, with the permission bits
// `mode` under the umask (an existing file keeps its own), but does not
// empty it, so the caller can first make sure it is not the input; then
// lock_output and truncate_output.
bool open_output(FileStream& stream, const std::string& name, mode_t mode);
// The permission bits for a new output made from `input`: a regular
// input's own, as a copy would get them; 0666 for anything else.
mode_t output_mode_for(const FileStream& input);
// An exclusive lock on a regular output, held until the process ends, so
// that a second run on the same file cannot empty it under us. False, with
// errno EWOULDBLOCK, when another holds it.
bool lock_output(const FileStream& stream);
// 1 when `name` is a name of the file or pipe that standard output already
// is (/dev/stdout, /proc/self/fd/1, or its own name), else 2 when it is one
// of standard error's; -1 for anything else.
int names_standard_descriptor(const std::string& name);
// Standard output or standard error (`fd` 1 or 2) as the output, as it is:
// the same open file, so an append stays an append and a pipe a pipe;
// never emptied.
bool open_standard_descriptor(FileStream& stream, int fd);
bool truncate_output(FileStream& stream);
std::int64_t stream_length(const FileStream& stream);
// Reads up to `size` bytes; returns the count, 0 at the end, -1 on failure
// (stream.error set). Retries EINTR only when no break is pending.
std::int64_t read_some(FileStream& stream, unsigned char* buffer, std::int64_t size);
// After a read gave the end of the file: true when a regular input ended
// before the size it had at the open while that size still stands, a
// failed read (stream.problem set). Files of the kernel's own file systems
// (/proc, /sys), whose size is no promise, pass.
bool ended_before_its_size(FileStream& stream);
// Writes a block of the copy: all `size` bytes, retrying partial writes
// and waiting through the console for a full pipe; false on failure, and
// false (error EINTR) as soon as a break is pending. `position` counts the
// bytes that reached the file. (console::write_all is the console's own,
// for its text: no break ends it.)
bool write_block(FileStream& stream, const unsigned char* buffer, std::int64_t size);
// A pipe holds 64 KiB by default, so every block would wait for the reader
// several times: an output that is a pipe is enlarged to 1 MiB, or as far
// as the system allows; anything else is left alone.
void enlarge_pipe(const FileStream& stream);
// An output that is a pipe or FIFO gets an open file of its own that does
// not block (standard output's own stays as the caller has it): a full
// pipe then makes the write wait through the console, which answers a
// resize, a continue or a foreground change meanwhile. Anything else, or
// a pipe that cannot be opened again, is left as it is.
void write_without_blocking(FileStream& stream);
// An empty regular output gets the input's length reserved on the disk at
// once, on the file systems where that pays (space_reservation.h): the file
// system then need not find room for it write by write.
void reserve_space(FileStream& stream, std::int64_t length);
// Gives back what was reserved beyond the end of the file: a run that ends
// before the whole input is written must not hold the room for it.
// Async-signal-safe.
void give_back_reserved_space(const FileStream& stream);
// True when a regular output holds exactly what was written to it: its
// size is `position` and, with `look_for_holes`, where the file system can
// say so, there is no hole inside (another writer that emptied it leaves
// one before our later writes). Anything else is not checked and passes.
// The hole search walks every page on some file systems (tmpfs: 7 ms for
// 300 MiB), so it is asked for only where a deletion rests on it.
bool holds_what_was_written(FileStream& stream, bool look_for_holes);
// A path's directory ("." for a bare name) and its entry's name there.
struct PathParts {
    std::string directory;
    std::string name;
};
PathParts split_path(const std::string& path);
// fsync of the file, then of the directory that holds it (found from the
// open file, `name` only where that fails). False also when the file has
// no name left on the disk; a failure of either sync, or a directory that
// cannot be opened for it, sets stream.error.
bool sync_to_disk(FileStream& stream, const std::string& name);
bool close_stream(FileStream& stream);

}  // namespace run_record
