#include "file_pair/copy_check.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_basics/file_identity.h"
#include "file_basics/path_parts.h"
#include "file_basics/self_fd_path.h"
#include "file_pair/copy_comparison.h"
#include "file_pair/copy_verdict.h"
#include "file_pair/file_stream.h"
#include "file_pair/space_reservation.h"
#include "file_pair/stream_parts.h"

namespace file_pair {

using file_basics::FileIdentity, file_basics::identity_of, file_basics::self_fd_path, file_basics::split_path;

namespace {

// The directory that holds the output, for its sync. The entry to make
// durable is the file's own, whatever name led to it (a symbolic link,
// /dev/stdout).
void hold_directory_of(OutputFile& output, const std::string& name) {
    std::string path;
    char link[4096];
    const ssize_t length = ::readlink(self_fd_path(output.fd).c_str(), link, sizeof link);
    if (length > 0 && link[0] == '/' && static_cast<std::size_t>(length) < sizeof link) {
        path.assign(link, static_cast<std::size_t>(length));
    } else {
        char* resolved = ::realpath(name.c_str(), nullptr);
        path = resolved != nullptr ? resolved : name;
        std::free(resolved);
    }
    output.directory_name = split_path(path).directory;
    output.directory = ::open(output.directory_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (output.directory < 0) output.directory_error = errno;
}

}  // namespace

FileStamp stamp_of(NativeFile file) {
    struct stat info {};
    if (::fstat(file, &info) != 0) return {};
    return {info.st_size, info.st_mtim, info.st_ctim};
}

// The new name is on the disk only once its directory is: a failure there
// is a failed write like the file's own. False also when the file has no
// name left on the disk.
bool sync_to_disk(OutputFile& output) {
    if (::fsync(output.fd) != 0) {
        note(output, Failed::sync, errno);
        return false;
    }
    // A file removed meanwhile is on no disk the user can reach.
    struct stat info {};
    if (::fstat(output.fd, &info) == 0 && info.st_nlink == 0) return false;
    // A folder its user may write but not read (d-wx) cannot be opened to
    // be synced: the copy is whole and on the disk, only its name is not
    // known to be. Nothing failed; the input stays.
    if (output.directory < 0 && output.directory_error == EACCES) {
        output.check = CopyCheck::folder_unreadable;
        return false;
    }
    if (output.directory < 0) {
        note(output, Failed::sync, output.directory_error);
        return false;
    }
    if (::fsync(output.directory) == 0) return true;
    note(output, Failed::sync, errno);
    return false;
}

bool holds_what_was_written(OutputFile& output) {
    if (!output.regular) return true;
    struct stat info {};
    if (::fstat(output.fd, &info) != 0) return true;
    const bool whole = info.st_size == output.position;
    if (!whole) note(output, Failed::changed);
    return whole;
}

namespace {

// A descriptor that reads the output: the same file opened again, through
// /proc, or by its name where that still leads to it. -1 when it cannot be
// had; `refused` when that is the file's own permission bits (an output its
// user may write but not read), which say nothing of what it holds.
int open_for_reading(const OutputFile& output, bool& refused) {
    const int fd = ::open(self_fd_path(output.fd).c_str(), O_RDONLY | O_CLOEXEC);
    refused = fd < 0 && errno == EACCES;
    if (fd >= 0 || refused || output.name.empty()) return fd;
    const int named = ::open(output.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (named < 0 && errno == EACCES) {
        struct stat info {};
        refused = ::stat(output.name.c_str(), &info) == 0 && identity_of(info) == output.identity;
        return -1;
    }
    FileIdentity found;
    if (named >= 0 && identity_of(named, found) && found == output.identity) return named;
    if (named >= 0) ::close(named);
    return -1;
}

}  // namespace

// Reads back the range the run wrote beside the input, read again from
// its start: the copy must be the input converted, and, when the run
// opened it by name, hold nothing more. A difference where the copy shows
// another writer (its size or times moved since the pass: an append, a
// byte changed, emptied and refilled) is a change of the copy, a failure;
// any other is the input's, changed after it was read (a program with it
// mapped moves no time). Both are read from the page cache, where the
// pass and the sync left them.
CopyCheck read_back(OutputFile& output, const InputFile& input) {
    if (output.written_from < 0 && output.position > 0) {
        note(output, Failed::changed);
        return CopyCheck::not_made;
    }
    if (output.hooks.convert == nullptr || !input.regular) return CopyCheck::not_made;
    bool refused = false;
    const int fd = open_for_reading(output, refused);
    if (fd < 0) {
        if (!refused) note(output, Failed::changed);
        return refused ? CopyCheck::unreadable : CopyCheck::not_made;
    }
    const std::int64_t from = output.written_from < 0 ? 0 : output.written_from;
    const ComparisonResult found = compare_files(input.fd, fd, from, output.position, output.hooks.convert);
    ::close(fd);
    return copy_verdict(output, input, found, stamp_of(output.fd), stamp_of(input.fd).size);
}

// A deletion rests on the copy: the directory for the sync, and where the
// first byte written lands, for the reading back.
void prepare_for_deletion(OutputFile& output, const std::string& name) {
    output.name = name;
    if (!output.regular) return;
    hold_directory_of(output, name);
    output.for_deletion = true;
}

}  // namespace file_pair
