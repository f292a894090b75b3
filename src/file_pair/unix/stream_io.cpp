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

// Where the first byte that reached the file landed (an append lands at
// the end, wherever that is then): the copy read back starts there.
void note_first_written(OutputFile& output, ssize_t count) {
    const off_t after = ::lseek(output.fd, 0, SEEK_CUR);
    output.written_from = after >= count ? after - count : -1;
}

// With -K, a regular output holds what this run wrote and nothing else,
// block by block. Another program that emptied or cut it (the next write
// leaves a hole where ours were), or, in the caller's own file, wrote
// between ours so that they land apart, spoils the copy, and the reading
// back could not tell that from a change of the input. Before each write
// the file holds at least our bytes (exactly those when the run opened it
// by name); after it, ours end at the file's position.
bool holds_ours_alone(const OutputFile& output) {
    struct stat info {};
    if (::fstat(output.fd, &info) != 0) return true;
    const std::int64_t ours = (output.written_from < 0 ? 0 : output.written_from) + output.position;
    return output.shared_with_caller ? info.st_size >= ours : info.st_size == ours;
}

bool ours_end_at_the_position(const OutputFile& output) {
    if (!output.shared_with_caller || output.written_from < 0) return true;
    return ::lseek(output.fd, 0, SEEK_CUR) == output.written_from + output.position;
}

}  // namespace

std::int64_t read_fully_at(NativeFile fd, unsigned char* buffer, std::int64_t size, std::int64_t offset) {
    std::int64_t got = 0;
    while (got < size) {
        const ssize_t part = ::pread(fd, buffer + got, static_cast<std::size_t>(size - got),
                                     static_cast<off_t>(offset + got));
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return -1;
        if (part == 0) break;
        got += part;
    }
    return got;
}

void will_read_through(NativeFile fd, std::int64_t from, std::int64_t length) {
    static_cast<void>(::posix_fadvise(fd, static_cast<off_t>(from), static_cast<off_t>(length), POSIX_FADV_SEQUENTIAL));
}

int last_error() { return errno; }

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
        if (output.for_deletion && (output.position > 0 || !output.shared_with_caller) && !holds_ours_alone(output)) {
            note(output, Failed::changed);
            return false;
        }
        const ssize_t put = ::write(output.fd, buffer, static_cast<std::size_t>(size));
        if (put > 0) {
            if (output.for_deletion && output.written_from < 0) note_first_written(output, put);
            buffer += put;
            size -= put;
            output.position += put;
            if (output.for_deletion && !ours_end_at_the_position(output)) {
                note(output, Failed::changed);
                return false;
            }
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
    if (!S_ISFIFO(output.mode)) return;  // as found at the open
    // Above the system's limit for one pipe, or the user's for all of his,
    // the call fails; a smaller size may still be granted.
    for (const int size : {1 << 20, 256 << 10}) {
        const int now = ::fcntl(output.fd, F_GETPIPE_SZ);
        if (now >= size || ::fcntl(output.fd, F_SETPIPE_SZ, size) >= 0) return;
    }
}

}  // namespace file_pair
