#include "file_pair/file_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "file_pair/path_parts.h"
#include "file_pair/self_fd_path.h"
#include "file_pair/space_reservation.h"

namespace file_pair {
namespace {

bool break_requested(const Hooks& hooks) { return hooks.break_requested != nullptr && hooks.break_requested(); }

bool closed_at_start(const Hooks& hooks, int fd) {
    return hooks.closed_at_start != nullptr && hooks.closed_at_start(fd);
}

void wait_writable(const FileStream& stream) {
    if (stream.hooks.wait_writable != nullptr) {
        stream.hooks.wait_writable(stream.fd);
        return;
    }
    pollfd room{stream.fd, POLLOUT, 0};
    static_cast<void>(::poll(&room, 1, -1));
}

// The digest of the bytes that reached the file, and where the first of
// them landed (an append lands at the end, wherever that is then).
void note_written(FileStream& stream, const unsigned char* bytes, ssize_t count) {
    if (stream.written_from < 0) {
        const off_t after = ::lseek(stream.fd, 0, SEEK_CUR);
        stream.written_from = after >= count ? after - count : -1;
    }
    add_to_digest(stream.written, std::span<const unsigned char>(bytes, static_cast<std::size_t>(count)));
}

// The first failure is the one to report: what follows it is its consequence.
void note(FileStream& stream, Failed what, int error = 0) {
    if (stream.failure.what == Failed::nothing) stream.failure = {what, error};
}

int open_retrying(const std::string& name, int flags, mode_t mode, const Hooks& hooks) {
    int fd;
    do {
        fd = ::open(name.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR && !break_requested(hooks));
    return fd;
}

void remember_identity(FileStream& stream) {
    struct stat info {};
    if (::fstat(stream.fd, &info) == 0) {
        stream.identity = identity_of(info);
        stream.regular = S_ISREG(info.st_mode);
        stream.mode = info.st_mode;
        stream.opened_size = info.st_size;
        stream.opened_mtime = info.st_mtim;
        stream.opened_ctime = info.st_ctim;
    }
}

// The stand-in that the console put on a closed standard descriptor: a
// name for it is no file the user has.
bool is_stand_in(const FileStream& stream) {
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat info {};
        if (closed_at_start(stream.hooks, fd) && ::fstat(fd, &info) == 0 && identity_of(info) == stream.identity) {
            return true;
        }
    }
    return false;
}

// A stream opened on `fd`, its failure none so far.
void take_open_file(FileStream& stream, int fd, const Hooks& hooks) {
    stream = FileStream{};
    stream.fd = fd;
    stream.hooks = hooks;
    remember_identity(stream);
}

// Closes what was opened and keeps only why it failed.
bool fail_open(FileStream& stream, Failed what, int error) {
    close_stream(stream);
    const Hooks hooks = stream.hooks;
    stream = FileStream{};
    stream.hooks = hooks;
    stream.failure = {what, error};
    return false;
}

mode_t output_mode_for(const FileStream& input) {
    // Set-user-ID, set-group-ID and sticky bits are not copied, as cp does not.
    return input.regular ? input.mode & 0777 : 0666;
}

// An exclusive lock on a regular output; false when another holds it.
bool lock_output(FileStream& stream) {
    if (!stream.regular) return true;
    // A second descriptor holds the lock: the output's own is closed before
    // the deletion is decided, and its close must report as before.
    const int holder = ::fcntl(stream.fd, F_DUPFD_CLOEXEC, 3);
    if (holder < 0) return true;  // out of descriptors: the run goes on unguarded, as before
    if (::flock(holder, LOCK_EX | LOCK_NB) == 0) {
        stream.lock = holder;
        return true;
    }
    const int reason = errno;
    ::close(holder);
    // A file system without locks (ENOLCK: a network mount without a lock
    // service; EOPNOTSUPP) guards nothing: the run goes on, and a deletion
    // rests on reading the copy back.
    return reason != EWOULDBLOCK;
}

bool truncate_output(FileStream& stream) {
    // Devices and pipes have nothing to empty.
    if (!stream.regular) return true;
    // A file that is empty already is left alone: on ext4 a truncation to
    // zero makes the close wait for the new data to be allocated on disk.
    if (stream_length(stream) == 0) return true;
    return ::ftruncate(stream.fd, 0) == 0;
}

// The directory that holds the output, for its sync. The entry to make
// durable is the file's own, whatever name led to it (a symbolic link,
// /dev/stdout).
void hold_directory_of(FileStream& stream, const std::string& name) {
    std::string path;
    char link[4096];
    const ssize_t length = ::readlink(self_fd_path(stream.fd).c_str(), link, sizeof link);
    if (length > 0 && link[0] == '/' && static_cast<std::size_t>(length) < sizeof link) {
        path.assign(link, static_cast<std::size_t>(length));
    } else {
        char* resolved = ::realpath(name.c_str(), nullptr);
        path = resolved != nullptr ? resolved : name;
        std::free(resolved);
    }
    stream.directory = ::open(split_path(path).directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (stream.directory < 0) stream.directory_error = errno;
}

// The new name is on the disk only once its directory is: a failure there
// is a failed write like the file's own. False also when the file has no
// name left on the disk.
bool sync_to_disk(FileStream& stream) {
    if (::fsync(stream.fd) != 0) {
        note(stream, Failed::sync, errno);
        return false;
    }
    // A file removed meanwhile is on no disk the user can reach.
    struct stat info {};
    if (::fstat(stream.fd, &info) == 0 && info.st_nlink == 0) return false;
    if (stream.directory < 0) {
        note(stream, Failed::sync, stream.directory_error);
        return false;
    }
    if (::fsync(stream.directory) == 0) return true;
    note(stream, Failed::sync, errno);
    return false;
}

}  // namespace

bool failed(const FileStream& stream) { return stream.failure.what != Failed::nothing; }

const char* failure_reason(const Failure& failure) {
    switch (failure.what) {
        case Failed::same_file:
            return "it is the input file itself";
        case Failed::locked:
            return "locked by another process";
        case Failed::ended_early:
            return "the file ended before its size";
        case Failed::changed:
            return "the file was changed by another program during the copy";
        default:
            return std::strerror(failure.error);
    }
}

bool open_input(FileStream& input, const std::string& name, const Hooks& hooks) {
    input = FileStream{};
    input.hooks = hooks;
    const int fd = open_retrying(name, O_RDONLY | O_CLOEXEC, 0, hooks);
    if (fd < 0) return fail_open(input, Failed::open, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int reason = errno;
        ::close(fd);
        return fail_open(input, Failed::open, reason);
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail_open(input, Failed::open, EISDIR);
    }
    take_open_file(input, fd, hooks);
    if (is_stand_in(input)) return fail_open(input, Failed::open, EBADF);
    return true;
}

// A deletion rests on the copy: the directory for the sync, the digest of
// what is written for the reading back.
void prepare_for_deletion(FileStream& output, const std::string& name) {
    output.name = name;
    if (!output.regular) return;
    hold_directory_of(output, name);
    output.keeps_digest = true;
    output.written = start_digest();
}

bool open_output(FileStream& output, const std::string& name, const FileStream& input, const Hooks& hooks,
                 bool for_deletion) {
    output = FileStream{};
    output.hooks = hooks;
    // Not emptied at the open: first it must be known not to be the input.
    const int fd = open_retrying(name, O_WRONLY | O_CREAT | O_CLOEXEC, output_mode_for(input), hooks);
    if (fd < 0) return fail_open(output, Failed::open, errno);
    take_open_file(output, fd, hooks);
    if (is_stand_in(output)) return fail_open(output, Failed::open, EBADF);
    // Emptying the input through another of its names would lose it.
    if (output.identity == input.identity) return fail_open(output, Failed::same_file, 0);
    // A second run on the same output would empty it under us and leave a
    // hole before our later writes: it must wait its turn, touching nothing.
    if (!lock_output(output)) return fail_open(output, Failed::locked, EWOULDBLOCK);
    if (!truncate_output(output)) return fail_open(output, Failed::emptying, errno);
    if (for_deletion) prepare_for_deletion(output, name);
    return true;
}

int names_standard_descriptor(const std::string& name, const Hooks& hooks) {
    struct stat named {};
    if (::stat(name.c_str(), &named) != 0) return -1;
    // A copy that is thrown away cannot be spoilt: /dev/null as both keeps
    // the program's text where it always goes.
    if (S_ISCHR(named.st_mode) && named.st_rdev == makedev(1, 3)) return -1;
    for (const int fd : {1, 2}) {
        struct stat standard {};
        if (closed_at_start(hooks, fd) || ::fstat(fd, &standard) != 0) continue;
        if (identity_of(named) == identity_of(standard)) return fd;
    }
    return -1;
}

bool open_standard_output(FileStream& output, int standard_fd, const std::string& name, const FileStream& input,
                          const Hooks& hooks, bool for_deletion) {
    output = FileStream{};
    output.hooks = hooks;
    // A duplicate shares the open file, its position and its append mode;
    // closing it reports what a close of the standard descriptor would.
    const int fd = ::fcntl(standard_fd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return fail_open(output, Failed::open, errno);
    take_open_file(output, fd, hooks);
    output.callers = true;
    if (output.identity == input.identity) return fail_open(output, Failed::same_file, 0);
    if (for_deletion) prepare_for_deletion(output, name);
    return true;
}

std::int64_t stream_length(const FileStream& stream) {
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size;
}

std::int64_t read_some(FileStream& stream, unsigned char* buffer, std::int64_t size) {
    for (;;) {
        const ssize_t got = ::read(stream.fd, buffer, static_cast<std::size_t>(size));
        if (got >= 0) return got;
        if (errno == EINTR && !break_requested(stream.hooks)) continue;
        if (errno == EINTR) return 0;  // the caller sees the break before taking this as the end
        note(stream, Failed::read, errno);
        return -1;
    }
}

bool ended_before_its_size(FileStream& stream) {
    if (!stream.regular || stream.position >= stream.opened_size) return false;
    // Cut below that size meanwhile, the input is neither the file that was
    // opened nor the one that stands now: a failed read as well.
    struct statfs system {};
    if (::fstatfs(stream.fd, &system) == 0) {
        switch (system.f_type) {
            case PROC_SUPER_MAGIC:
            case SYSFS_MAGIC:
            case DEBUGFS_MAGIC:
            case TRACEFS_MAGIC:
            case SECURITYFS_MAGIC:
                return false;
            default:
                break;
        }
    }
    note(stream, Failed::ended_early);
    return true;
}

bool write_block(FileStream& stream, const unsigned char* buffer, std::int64_t size) {
    while (size > 0) {
        // A stalled output (a pipe nobody reads) must not swallow a break:
        // stop between partial writes and on an interrupted one.
        if (break_requested(stream.hooks)) {
            note(stream, Failed::write, EINTR);
            return false;
        }
        const ssize_t put = ::write(stream.fd, buffer, static_cast<std::size_t>(size));
        if (put > 0) {
            if (stream.keeps_digest) note_written(stream, buffer, put);
            buffer += put;
            size -= put;
            stream.position += put;
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno == EAGAIN) {
            wait_writable(stream);  // a break is seen at the loop's top
        } else {
            note(stream, Failed::write, put < 0 ? errno : EIO);
            return false;
        }
    }
    return true;
}

void write_without_blocking(FileStream& stream) {
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    // Opened again through /proc, a pipe gives a file of its own: its mode
    // is no concern of whoever shares the one we were given.
    const int own = ::open(self_fd_path(stream.fd).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) return;
    if (::dup3(own, stream.fd, O_CLOEXEC) < 0) {
        ::close(own);
        return;
    }
    ::close(own);
}

void enlarge_pipe(const FileStream& stream) {
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    // Above the system's limit for one pipe, or the user's for all of his,
    // the call fails; a smaller size may still be granted.
    for (const int size : {1 << 20, 256 << 10}) {
        const int now = ::fcntl(stream.fd, F_GETPIPE_SZ);
        if (now >= size || ::fcntl(stream.fd, F_SETPIPE_SZ, size) >= 0) return;
    }
}

void reserve_space(FileStream& stream, std::int64_t length) {
    if (length <= 0 || stream.callers) return;
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) return;
    if (::lseek(stream.fd, 0, SEEK_CUR) != 0) return;
    if (!reservation_pays_for(stream.fd)) return;
    // The size stays as written: an unfinished copy never shows as whole.
    // A file system that cannot reserve, or a full one, is left to the
    // writes, which report it as before.
    if (::fallocate(stream.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) stream.reserved = length;
}

void give_back_reserved_space(const FileStream& stream) {
    if (stream.fd < 0 || stream.reserved <= stream.position) return;
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    // A truncation to the size it has drops the blocks reserved beyond it
    // (ext4 does); a file system that keeps them may still punch them out.
    // Only our own output has any (reserve_space).
    [[maybe_unused]] const int truncated = ::ftruncate(stream.fd, info.st_size);
    const std::int64_t beyond = stream.reserved - info.st_size;
    if (beyond > 0) {
        static_cast<void>(::fallocate(stream.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, info.st_size,
                                      static_cast<off_t>(beyond)));
    }
}

namespace {

void close_file(FileStream& stream) {
    if (stream.directory >= 0) ::close(stream.directory);
    stream.directory = -1;
    if (stream.fd < 0) return;
    // Linux closes the descriptor even when close reports a failure: never retry.
    const int result = ::close(stream.fd);
    stream.fd = -1;
    if (result != 0 && errno != EINTR) note(stream, Failed::close, errno);
}

// True when a regular output holds exactly what was written to it: its
// size is `position` and, with `look_for_holes`, where the file system can
// say so, there is no hole inside. Anything else is not checked and passes.
bool holds_what_was_written(FileStream& stream) {
    if (!stream.regular) return true;
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0) return true;
    const bool whole = info.st_size == stream.position;
    if (!whole) note(stream, Failed::changed);
    return whole;
}

// A descriptor that reads the output: the same file opened again, through
// /proc, or by its name where that still leads to it. -1 when it cannot be
// had; `refused` when that is the file's own permission bits (an output its
// user may write but not read), which say nothing of what it holds.
int open_for_reading(const FileStream& stream, bool& refused) {
    const int fd = ::open(self_fd_path(stream.fd).c_str(), O_RDONLY | O_CLOEXEC);
    refused = fd < 0 && errno == EACCES;
    if (fd >= 0 || refused || stream.name.empty()) return fd;
    const int named = ::open(stream.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (named < 0 && errno == EACCES) {
        struct stat info {};
        refused = ::stat(stream.name.c_str(), &info) == 0 && identity_of(info) == stream.identity;
        return -1;
    }
    FileIdentity found;
    if (named >= 0 && identity_of(named, found) && found == stream.identity) return named;
    if (named >= 0) ::close(named);
    return -1;
}

enum class ReadBack { whole, changed, refused };

// Reads back the range the run wrote and compares its digest with the one
// kept while writing. Large reads from the page cache, where the sync has
// left the copy: some 0.1 s a GiB.
ReadBack read_back(const FileStream& stream) {
    if (stream.position == 0) return ReadBack::whole;
    if (stream.written_from < 0) return ReadBack::changed;
    bool refused = false;
    const int fd = open_for_reading(stream, refused);
    if (fd < 0) return refused ? ReadBack::refused : ReadBack::changed;
    static_cast<void>(::posix_fadvise(fd, stream.written_from, stream.position, POSIX_FADV_SEQUENTIAL));
    constexpr std::size_t chunk = std::size_t{1} << 20;
    std::vector<unsigned char> buffer(chunk);
    CopyDigest found = start_digest(stream.written.seed);
    std::int64_t at = stream.written_from;
    const std::int64_t end = stream.written_from + stream.position;
    bool whole = true;
    while (at < end) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(end - at, chunk));
        const ssize_t got = ::pread(fd, buffer.data(), wanted, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            whole = false;  // a failed read, or a file shorter than the copy
            break;
        }
        add_to_digest(found, std::span<const unsigned char>(buffer.data(), static_cast<std::size_t>(got)));
        at += got;
    }
    ::close(fd);
    return whole && digest_value(found) == digest_value(stream.written) ? ReadBack::whole : ReadBack::changed;
}

}  // namespace

void finish_output(FileStream& output, const FileStream& input, bool read_to_end, bool for_deletion) {
    // Another writer that emptied or cut the output meanwhile: the copy is
    // not what was written, and must not count as one.
    bool sound = !failed(input) && !failed(output);
    if (sound && !output.callers) sound = holds_what_was_written(output);
    // Only a regular file can be known to be on disk; for anything else the
    // input stays.
    if (for_deletion && sound && read_to_end && output.regular && sync_to_disk(output)) {
        const ReadBack found = read_back(output);
        output.on_disk = found == ReadBack::whole;
        output.unreadable = found == ReadBack::refused;
        if (found == ReadBack::changed) note(output, Failed::changed);
    }
    give_back_reserved_space(output);
    close_file(output);
}

void close_stream(FileStream& stream) {
    close_file(stream);
    if (stream.lock >= 0) ::close(stream.lock);
    stream.lock = -1;
}

}  // namespace file_pair
