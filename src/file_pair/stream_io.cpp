#include "file_pair/stream_io.h"

#include <cerrno>
#include <span>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_basics/file_system_kinds.h"
#include "file_basics/self_fd_path.h"
#include "file_pair/stream_parts.h"

namespace file_pair {

using file_basics::self_fd_path;

namespace {

void wait_writable(const OutputFile& output) {
    if (output.hooks.wait_writable != nullptr) {
        output.hooks.wait_writable(output.fd);
        return;
    }
    pollfd room{output.fd, POLLOUT, 0};
    static_cast<void>(::poll(&room, 1, -1));
}

// The digest of the bytes that reached the file, and where the first of
// them landed (an append lands at the end, wherever that is then).
void note_written(OutputFile& output, const unsigned char* bytes, ssize_t count) {
    if (output.written_from < 0) {
        const off_t after = ::lseek(output.fd, 0, SEEK_CUR);
        output.written_from = after >= count ? after - count : -1;
    }
    add_to_digest(output.written_digest, std::span<const unsigned char>(bytes, static_cast<std::size_t>(count)));
}

}  // namespace

std::int64_t read_some(InputFile& input, unsigned char* buffer, std::int64_t size) {
    for (;;) {
        const ssize_t got = ::read(input.fd, buffer, static_cast<std::size_t>(size));
        if (got >= 0) {
            input.position += got;
            return got;
        }
        if (errno == EINTR && !break_requested(input.hooks)) continue;
        if (errno == EINTR) return 0;  // the caller sees the break before taking this as the end
        note(input, Failed::read, errno);
        return -1;
    }
}

bool read_again(const InputFile& input, std::span<unsigned char> last) {
    if (!input.regular) return false;
    const off_t end = ::lseek(input.fd, 0, SEEK_CUR);
    const off_t from = end - static_cast<off_t>(last.size());
    return end >= 0 && ::pread(input.fd, last.data(), last.size(), from) == static_cast<ssize_t>(last.size());
}

bool ended_before_its_size(InputFile& input) {
    if (!input.regular || input.position >= input.opened_size) return false;
    // Cut below that size meanwhile, the input is neither the file that was
    // opened nor the one that stands now: a failed read as well.
    if (!file_basics::file_system_kind_of(input.fd).size_is_promise) return false;
    note(input, Failed::ended_early);
    return true;
}

bool write_block(OutputFile& output, const unsigned char* buffer, std::int64_t size) {
    while (size > 0) {
        // A stalled output (a pipe nobody reads) must not swallow a break:
        // stop between partial writes and on an interrupted one.
        if (break_requested(output.hooks)) {
            note(output, Failed::write, EINTR);
            return false;
        }
        const ssize_t put = ::write(output.fd, buffer, static_cast<std::size_t>(size));
        if (put > 0) {
            if (output.keeps_digest) note_written(output, buffer, put);
            buffer += put;
            size -= put;
            output.position += put;
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno == EAGAIN) {
            wait_writable(output);  // a break is seen at the loop's top
        } else {
            note(output, Failed::write, put < 0 ? errno : EIO);
            return false;
        }
    }
    return true;
}

void write_without_blocking(OutputFile& output) {
    struct stat info {};
    if (::fstat(output.fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    // Opened again through /proc, a pipe gives a file of its own: its mode
    // is no concern of whoever shares the one we were given.
    const int own = ::open(self_fd_path(output.fd).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) return;
    if (::dup3(own, output.fd, O_CLOEXEC) < 0) {
        ::close(own);
        return;
    }
    ::close(own);
}

void enlarge_pipe(const OutputFile& output) {
    struct stat info {};
    if (::fstat(output.fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    // Above the system's limit for one pipe, or the user's for all of his,
    // the call fails; a smaller size may still be granted.
    for (const int size : {1 << 20, 256 << 10}) {
        const int now = ::fcntl(output.fd, F_GETPIPE_SZ);
        if (now >= size || ::fcntl(output.fd, F_SETPIPE_SZ, size) >= 0) return;
    }
}

}  // namespace file_pair
