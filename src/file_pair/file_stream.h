// The input and the output of a run, from the open to the close: plain
// descriptors, each with the first failure that befell it kept, so that a
// read error is never taken for the end of a file, and the output's
// directory held for its sync. Nothing here prints; what the pair needs
// from the program above (a pending break, the wait for a full pipe) is
// handed in.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

#include "file_pair/copy_digest.h"
#include "file_pair/file_identity.h"

namespace file_pair {

// Handed in by the program. Any of them left out (a test of this library
// alone): no break is ever pending, a full pipe is waited for with poll,
// and no standard descriptor was closed at start.
struct Hooks {
    bool (*break_requested)() = nullptr;
    void (*wait_writable)(int fd) = nullptr;
    // A standard descriptor (0 to 2) the caller left closed holds a stand-in
    // of the program's own, which is no file to read or write.
    bool (*closed_at_start)(int fd) = nullptr;
};

// What failed in one file.
enum class Failed {
    nothing,
    open,         // error: the open's
    same_file,    // the output is the input under another name
    locked,       // another run holds the output's lock
    emptying,     // the output could not be emptied
    read,         // error: the read's
    ended_early,  // a regular input ended before the size it had at the open
    write,        // error: the write's (EINTR: a break stopped it)
    changed,      // the output does not hold what was written, or cannot be read back
    sync,         // error: of the file's sync or its directory's
    close,        // error: the close's
};
struct Failure {
    Failed what = Failed::nothing;
    int error = 0;  // errno, where the failure has one
};

struct FileStream {
    int fd = -1;
    std::int64_t position = 0;  // bytes read from (or handed to) the stream so far
    Failure failure;            // the first failure, if any
    FileIdentity identity;      // of the open file
    bool regular = false;
    mode_t mode = 0;               // type and permission bits at the open
    std::int64_t opened_size = 0;  // size, modification and change time at the open
    timespec opened_mtime{};
    timespec opened_ctime{};
    bool callers = false;       // the caller's open file (a standard descriptor), shared
    std::int64_t reserved = 0;  // bytes reserved on the disk beyond what is written
    int lock = -1;              // the output's lock, held past its close until the deletion is decided
    int directory = -1;         // the output's directory, held from the open for the sync
    int directory_error = 0;    // why it could not be opened
    bool on_disk = false;       // the output synced with its directory, and read back whole
    bool unreadable = false;    // synced, but its mode bits keep it from being read back
    // Kept only where a deletion rests on it: what was written, and where.
    bool keeps_digest = false;
    CopyDigest written;
    std::int64_t written_from = -1;  // the offset of the first byte written
    std::string name;                // as opened: the way back to it without /proc
    Hooks hooks;
};

bool failed(const FileStream& stream);
// The reason of a failure, for a report.
const char* failure_reason(const Failure& failure);

// Binary reading. A name of a standard descriptor that the caller left
// closed (/dev/stdin with standard input closed) fails with EBADF.
bool open_input(FileStream& input, const std::string& name, const Hooks& hooks);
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
bool open_output(FileStream& output, const std::string& name, const FileStream& input, const Hooks& hooks,
                 bool for_deletion);
// 1 when `name` is a name of the file or pipe that standard output already
// is (/dev/stdout, /proc/self/fd/1, or its own name), else 2 when it is one
// of standard error's; -1 for anything else.
int names_standard_descriptor(const std::string& name, const Hooks& hooks);
// Standard output or standard error (`fd` 1 or 2) as the output, as it is:
// the same open file, so an append stays an append and a pipe a pipe;
// never emptied, never reserved on, but refused when it is the input itself.
bool open_standard_output(FileStream& output, int fd, const std::string& name, const FileStream& input,
                          const Hooks& hooks, bool for_deletion);
std::int64_t stream_length(const FileStream& stream);

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on failure.
// Retries EINTR only when no break is pending.
std::int64_t read_some(FileStream& stream, unsigned char* buffer, std::int64_t size);
// After a read gave the end of the file: true when a regular input ended
// before the size it had at the open (it was cut meanwhile, or the file
// system lost its end), a failed read. Files of the kernel's own file
// systems (/proc, /sys), whose size is no promise, pass.
bool ended_before_its_size(FileStream& stream);
// Writes a block of the copy: all `size` bytes, retrying partial writes
// and waiting for a full pipe; false on failure, and false (EINTR) as soon
// as a break is pending. `position` counts the bytes that reached the file.
bool write_block(FileStream& stream, const unsigned char* buffer, std::int64_t size);
// A pipe holds 64 KiB by default, so every block would wait for the reader
// several times: an output that is a pipe is enlarged to 1 MiB, or as far
// as the system allows; anything else is left alone.
void enlarge_pipe(const FileStream& stream);
// An output that is a pipe or FIFO gets an open file of its own that does
// not block (standard output's own stays as the caller has it): a full
// pipe then makes the write wait through the hook, which answers a
// resize, a continue or a foreground change meanwhile. Anything else, or
// a pipe that cannot be opened again, is left as it is.
void write_without_blocking(FileStream& stream);
// An empty regular output gets the input's length reserved on the disk at
// once, on the file systems where that pays (space_reservation.h): the file
// system then need not find room for it write by write. Never the caller's
// own file (standard output's): another writer may share it, and its give
// back would punch out what that one wrote beyond our end.
void reserve_space(FileStream& stream, std::int64_t length);
// Gives back what was reserved beyond the end of the file: a run that ends
// before the whole input is written must not hold the room for it.
// Async-signal-safe.
void give_back_reserved_space(const FileStream& stream);

// The output's end, after the pass. When neither file failed, a regular
// output that is not the caller's must have the size of what was written.
// With `for_deletion`, after a pass that read the whole input, a regular
// output is then synced, and its directory, and read back over exactly the
// range the run wrote: only a digest equal to the one kept while writing
// makes it `on_disk` (another writer that emptied and refilled it, a file
// system that shows no holes, leave no other trace). Then the reservation
// is given back and the output closed; its lock stays until close_stream.
void finish_output(FileStream& output, const FileStream& input, bool read_to_end, bool for_deletion);
// Closes the file, the directory held with it and its lock.
void close_stream(FileStream& stream);

}  // namespace file_pair
