// The end of the output: a copy that a deletion rests on is synced with
// its directory and read back against the digest kept while writing.
#include "file_pair/file_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_pair/path_parts.h"
#include "file_pair/self_fd_path.h"
#include "file_pair/stream_parts.h"

namespace file_pair {
namespace {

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

// A deletion rests on the copy: the directory for the sync, the digest of
// what is written for the reading back.
void prepare_for_deletion(FileStream& output, const std::string& name) {
    output.name = name;
    if (!output.regular) return;
    hold_directory_of(output, name);
    output.keeps_digest = true;
    output.written = start_digest();
}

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

}  // namespace file_pair
