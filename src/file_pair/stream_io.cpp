// The reads and writes of the pair: a break ends them, a partial write is
// carried on, and a full pipe is waited for through what was handed in.
#include "file_pair/file_stream.h"

#include <cerrno>
#include <span>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "file_pair/self_fd_path.h"
#include "file_pair/stream_parts.h"

namespace file_pair {
namespace {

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

}  // namespace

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

}  // namespace file_pair
