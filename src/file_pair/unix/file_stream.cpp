#include "file_pair/file_stream.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "file_basics/file_identity.h"
#include "file_pair/copy_check.h"
#include "file_pair/stream_parts.h"

namespace file_pair {

using file_basics::identity_of;

namespace {

int open_retrying(const std::string& name, int flags, mode_t mode, const Hooks& hooks) {
    int fd;
    do {
        fd = ::open(name.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR && !break_requested(hooks));
    return fd;
}

void remember_identity(OpenFile& file, const struct stat& info) {
    file.identity = identity_of(info);
    file.regular = S_ISREG(info.st_mode);
    file.mode = info.st_mode;
    file.opened_size = info.st_size;
    file.opened_mtime = info.st_mtim;
    file.opened_ctime = info.st_ctim;
}

// The stand-in that the console put on a closed standard descriptor: a
// name for it is no file the user has.
bool is_stand_in(const OpenFile& file) {
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat info {};
        if (closed_at_start(file.hooks, fd) && ::fstat(fd, &info) == 0 && identity_of(info) == file.identity) {
            return true;
        }
    }
    return false;
}

// A file opened on `fd`, its failure none so far, its identity as `info`
// found it (none: unknown); what only an output has is left as the open
// began it.
void take_open_file(OpenFile& file, int fd, const Hooks& hooks, const struct stat* info) {
    file = OpenFile{};
    file.fd = fd;
    file.hooks = hooks;
    if (info != nullptr) remember_identity(file, *info);
}

void take_open_file(OpenFile& file, int fd, const Hooks& hooks) {
    struct stat info {};
    take_open_file(file, fd, hooks, ::fstat(fd, &info) == 0 ? &info : nullptr);
}

mode_t output_mode_for(const InputFile& input) {
    // Set-user-ID, set-group-ID and sticky bits are not copied, as cp does not.
    return input.regular ? input.mode & 0777 : 0666;
}

// An exclusive lock on a regular output; false when another holds it.
bool lock_output(OutputFile& output) {
    if (!output.regular) return true;
    // A second descriptor holds the lock: the output's own is closed before
    // the deletion is decided, and its close must report as before.
    const int holder = ::fcntl(output.fd, F_DUPFD_CLOEXEC, 3);
    if (holder < 0) return true;  // out of descriptors: the run goes on unguarded, as before
    if (::flock(holder, LOCK_EX | LOCK_NB) == 0) {
        output.lock = holder;
        return true;
    }
    const int reason = errno;
    ::close(holder);
    // A file system without locks (ENOLCK: a network mount without a lock
    // service; EOPNOTSUPP) guards nothing: the run goes on, and a deletion
    // rests on reading the copy back.
    return reason != EWOULDBLOCK;
}

bool truncate_output(OutputFile& output) {
    // Devices and pipes have nothing to empty.
    if (!output.regular) return true;
    // A file that is empty already is left alone: on ext4 a truncation to
    // zero makes the close wait for the new data to be allocated on disk.
    if (stream_length(output) == 0) return true;
    return ::ftruncate(output.fd, 0) == 0;
}

}  // namespace

void close_descriptor(OpenFile& file) {
    if (file.fd < 0) return;
    // Linux closes the descriptor even when close reports a failure: never retry.
    const int result = ::close(file.fd);
    file.fd = -1;
    if (result != 0 && errno != EINTR) note(file, Failed::close, errno);
}

void close_file(OutputFile& output) {
    if (output.directory >= 0) ::close(output.directory);
    output.directory = -1;
    close_descriptor(output);
}

bool open_input(InputFile& input, const std::string& name, const Hooks& hooks) {
    input = InputFile{};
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
    take_open_file(input, fd, hooks, &info);
    if (is_stand_in(input)) return fail_open(input, Failed::open, EBADF);
    return true;
}

bool open_output(OutputFile& output, const std::string& name, const InputFile& input, const Hooks& hooks,
                 bool for_deletion) {
    output = OutputFile{};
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

bool open_standard_output(OutputFile& output, int standard_fd, const std::string& name, const InputFile& input,
                          const Hooks& hooks, bool for_deletion) {
    output = OutputFile{};
    output.hooks = hooks;
    // A duplicate shares the open file, its position and its append mode;
    // closing it reports what a close of the standard descriptor would.
    const int fd = ::fcntl(standard_fd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return fail_open(output, Failed::open, errno);
    take_open_file(output, fd, hooks);
    output.shared_with_caller = true;
    if (output.identity == input.identity) return fail_open(output, Failed::same_file, 0);
    if (for_deletion) prepare_for_deletion(output, name);
    return true;
}

std::int64_t stream_length(const OpenFile& file) {
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size;
}

void close_stream(InputFile& input) { close_descriptor(input); }

void close_stream(OutputFile& output) {
    close_file(output);
    if (output.lock >= 0) ::close(output.lock);
    output.lock = -1;
}

}  // namespace file_pair
