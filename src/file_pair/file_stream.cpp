#include "run_record/file_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "console/console.h"
#include "run_record/space_reservation.h"

namespace run_record {
namespace {

void remember_identity(FileStream& stream) {
    struct stat info {};
    if (::fstat(stream.fd, &info) == 0) {
        stream.identity = console::identity_of(info);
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
        if (console::closed_at_start(fd) && ::fstat(fd, &info) == 0 && console::identity_of(info) == stream.identity) {
            return true;
        }
    }
    return false;
}

bool refuse_stand_in(FileStream& stream) {
    if (!is_stand_in(stream)) return true;
    ::close(stream.fd);
    stream = FileStream{};
    errno = EBADF;
    return false;
}

}  // namespace

const char* failure_reason(const FileStream& stream) {
    return stream.problem != nullptr ? stream.problem : std::strerror(stream.error);
}

bool open_input(FileStream& stream, const std::string& name) {
    int fd;
    do {
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !console::break_requested());
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    stream = FileStream{};
    stream.fd = fd;
    remember_identity(stream);
    return refuse_stand_in(stream);
}

bool open_output(FileStream& stream, const std::string& name, mode_t mode) {
    int fd;
    do {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR && !console::break_requested());
    if (fd < 0) return false;
    stream = FileStream{};
    stream.fd = fd;
    remember_identity(stream);
    return refuse_stand_in(stream);
}

mode_t output_mode_for(const FileStream& input) {
    // Set-user-ID, set-group-ID and sticky bits are not copied, as cp does not.
    return input.regular ? input.mode & 0777 : 0666;
}

bool lock_output(const FileStream& stream) {
    if (!stream.regular) return true;
    // A second descriptor holds the lock to the end: the output's own is
    // closed before the exit routine, and its close must report as before.
    const int holder = ::fcntl(stream.fd, F_DUPFD_CLOEXEC, 3);
    if (holder < 0) return true;  // out of descriptors: the run goes on unguarded, as before
    if (::flock(holder, LOCK_EX | LOCK_NB) == 0) return true;
    const int reason = errno;
    ::close(holder);
    // A file system without locks (some network mounts) guards nothing either way.
    if (reason != EWOULDBLOCK) return true;
    errno = reason;
    return false;
}

int names_standard_descriptor(const std::string& name) {
    struct stat named {};
    if (::stat(name.c_str(), &named) != 0) return -1;
    // A copy that is thrown away cannot be spoilt: /dev/null as both keeps
    // the program's text where it always goes.
    if (S_ISCHR(named.st_mode) && named.st_rdev == makedev(1, 3)) return -1;
    for (const int fd : {1, 2}) {
        struct stat standard {};
        if (console::closed_at_start(fd) || ::fstat(fd, &standard) != 0) continue;
        if (console::identity_of(named) == console::identity_of(standard)) return fd;
    }
    return -1;
}

bool open_standard_descriptor(FileStream& stream, int standard_fd) {
    // A duplicate shares the open file, its position and its append mode;
    // closing it reports what a close of the standard descriptor would.
    const int fd = ::fcntl(standard_fd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return false;
    stream = FileStream{};
    stream.fd = fd;
    stream.callers = true;
    remember_identity(stream);
    return true;
}

bool truncate_output(FileStream& stream) {
    // Devices and pipes have nothing to empty.
    if (!stream.regular) return true;
    // A file that is empty already is left alone: on ext4 a truncation to
    // zero makes the close wait for the new data to be allocated on disk.
    if (stream_length(stream) == 0) return true;
    if (::ftruncate(stream.fd, 0) == 0) return true;
    stream.error = errno;
    return false;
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
        if (errno == EINTR && !console::break_requested()) continue;
        if (errno == EINTR) return 0;  // the caller sees the break before taking this as the end
        stream.error = errno;
        return -1;
    }
}

bool ended_before_its_size(FileStream& stream) {
    if (!stream.regular || stream.position >= stream.opened_size) return false;
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0 || info.st_size != stream.opened_size) return false;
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
    stream.problem = "the file ended before its size";
    return true;
}

bool write_block(FileStream& stream, const unsigned char* buffer, std::int64_t size) {
    while (size > 0) {
        // A stalled output (a pipe nobody reads) must not swallow a break:
        // stop between partial writes and on an interrupted one.
        if (console::break_requested()) {
            stream.error = EINTR;
            return false;
        }
        const ssize_t put = ::write(stream.fd, buffer, static_cast<std::size_t>(size));
        if (put > 0) {
            buffer += put;
            size -= put;
            stream.position += put;
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno == EAGAIN) {
            static_cast<void>(console::wait_writable(stream.fd));  // a break is seen at the loop's top
        } else {
            stream.error = put < 0 ? errno : EIO;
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
    const std::string self = "/proc/self/fd/" + std::to_string(stream.fd);
    const int own = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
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
    if (length <= 0) return;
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
    // Not on the caller's own file: another writer may share it, and what it
    // appended since the fstat would be cut.
    if (!stream.callers) {
        [[maybe_unused]] const int truncated = ::ftruncate(stream.fd, info.st_size);
    }
    const std::int64_t beyond = stream.reserved - info.st_size;
    if (beyond > 0) {
        static_cast<void>(::fallocate(stream.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, info.st_size,
                                      static_cast<off_t>(beyond)));
    }
}

bool holds_what_was_written(FileStream& stream, bool look_for_holes) {
    if (!stream.regular) return true;
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0) return true;
    bool whole = info.st_size == stream.position;
    if (whole && look_for_holes && stream.position > 0) {
        // A file system that cannot tell holes calls the whole file data.
        const off_t hole = ::lseek(stream.fd, 0, SEEK_HOLE);
        whole = hole < 0 || hole >= stream.position;
        static_cast<void>(::lseek(stream.fd, static_cast<off_t>(stream.position), SEEK_SET));
    }
    if (!whole) stream.problem = "the file was changed by another program during the copy";
    return whole;
}

PathParts split_path(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool sync_to_disk(FileStream& stream, const std::string& name) {
    if (::fsync(stream.fd) != 0) {
        stream.error = errno;
        return false;
    }
    // A file removed meanwhile is on no disk the user can reach.
    struct stat info {};
    if (::fstat(stream.fd, &info) == 0 && info.st_nlink == 0) return false;
    // The entry to make durable is the file's own, whatever name led to it
    // (a symbolic link, /dev/stdout).
    std::string path;
    char link[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(stream.fd);
    const ssize_t length = ::readlink(self.c_str(), link, sizeof link);
    if (length > 0 && link[0] == '/' && static_cast<std::size_t>(length) < sizeof link) {
        path.assign(link, static_cast<std::size_t>(length));
    } else {
        char* resolved = ::realpath(name.c_str(), nullptr);
        path = resolved != nullptr ? resolved : name;
        std::free(resolved);
    }
    // The new name is on the disk only once its directory is: a failure
    // there is a failed write like the file's own.
    const int dir_fd = ::open(split_path(path).directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        stream.error = errno;
        return false;
    }
    const bool ok = ::fsync(dir_fd) == 0;
    if (!ok) stream.error = errno;
    ::close(dir_fd);
    return ok;
}

bool close_stream(FileStream& stream) {
    if (stream.fd < 0) return true;
    // Linux closes the descriptor even when close reports a failure: never retry.
    const int result = ::close(stream.fd);
    stream.fd = -1;
    if (result != 0 && errno != EINTR) {
        stream.error = errno;
        return false;
    }
    return true;
}

}  // namespace run_record
