// The input and output files: plain descriptors with the failure of each
// operation kept, so that a read error is never taken for the end of a file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

namespace run_record {

struct FileStream {
    int fd = -1;
    std::int64_t position = 0;  // bytes read from (or handed to) the stream so far
    int error = 0;              // errno of the first failed operation, 0 if none
    dev_t device = 0;           // identity of the open file
    ino_t inode = 0;
    bool regular = false;
    std::int64_t opened_size = 0;  // size and modification time at the open
    timespec opened_mtime{};
};

// Binary reading. A name of a standard descriptor that the caller left
// closed (/dev/stdin with standard input closed) fails, errno EBADF.
bool open_input(FileStream& stream, const std::string& name);
// Binary writing: creates the file if needed but does not empty it, so the
// caller can first make sure it is not the input; then truncate_output.
bool open_output(FileStream& stream, const std::string& name);
// True when `name` is a name of the file or pipe that standard output
// already is (/dev/stdout, /proc/self/fd/1, or its own name).
bool names_standard_output(const std::string& name);
// Standard output as the output, as it is: the same open file, so an
// append stays an append and a pipe a pipe; never emptied.
bool open_standard_output(FileStream& stream);
bool truncate_output(FileStream& stream);
std::int64_t stream_length(const FileStream& stream);
// Reads up to `size` bytes; returns the count, 0 at the end, -1 on failure
// (stream.error set). Retries EINTR only when no break is pending.
std::int64_t read_some(FileStream& stream, unsigned char* buffer, std::int64_t size);
// Writes all `size` bytes, retrying partial writes; false on failure, and
// false (error EINTR) as soon as a break is pending.
bool write_all(FileStream& stream, const unsigned char* buffer, std::int64_t size);
// A pipe holds 64 KiB by default, so every block would wait for the reader
// several times: an output that is a pipe is enlarged to 1 MiB, or as far
// as the system allows; anything else is left alone.
void enlarge_pipe(const FileStream& stream);
// An empty regular output gets the input's length reserved on the disk at
// once, on the file systems where that pays (space_reservation.h): the file
// system then need not find room for it write by write.
void reserve_space(const FileStream& stream, std::int64_t length);
// fsync of the file, then of the directory that holds it (found from the
// open file, `name` only where that fails). False also when the file has
// no name left on the disk.
bool sync_to_disk(FileStream& stream, const std::string& name);
bool close_stream(FileStream& stream);

}  // namespace run_record
