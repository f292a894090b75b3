#include "file_pair/deletion.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_basics/file_identity.h"
#include "file_basics/path_parts.h"
#include "file_pair/file_stream.h"
#include "file_pair/stream_parts.h"

namespace file_pair {

using file_basics::identity_of, file_basics::PathParts, file_basics::same_time, file_basics::split_path;

namespace {

// A name of the program's own in the input's folder, free when taken:
// RENAME_NOREPLACE never puts the input over another file.
bool rename_aside(const InputEntry& entry, std::string& aside) {
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        char name[48];
        if (std::snprintf(name, sizeof name, ".tarnoval-%ld.%u", static_cast<long>(::getpid()), attempt) <= 0) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (::renameat2(entry.directory, entry.name.c_str(), entry.directory, name, RENAME_NOREPLACE) == 0) {
            aside = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

InputEntry open_input_entry(const std::string& path) {
    PathParts parts = split_path(path);
    InputEntry entry;
    entry.name = std::move(parts.name);
    entry.directory = ::open(parts.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return entry;
}

void close_input_entry(InputEntry& entry) {
    if (entry.directory >= 0) ::close(entry.directory);
    entry.directory = -1;
}

DeletionVerdict deletion_verdict(bool asked, const InputFile& input, const OutputFile& output,
                                 const InputEntry& entry) {
    const DeletionVerdict by_the_copy = verdict_of_the_copy(asked, input, output);
    if (by_the_copy != DeletionVerdict::allowed) return by_the_copy;
    if (entry.directory < 0 || entry.name.empty()) return DeletionVerdict::gone;
    // The entry itself, never what a symbolic link points to: unlinking a
    // link (perhaps /dev/stdin) would delete the link, not the file read.
    struct stat now {};
    const char* name = entry.name.c_str();
    if (::fstatat(entry.directory, name, &now, AT_SYMLINK_NOFOLLOW) != 0) return DeletionVerdict::gone;
    if (S_ISLNK(now.st_mode)) return DeletionVerdict::symbolic_link;
    if (identity_of(now) != input.identity) return DeletionVerdict::replaced;
    if (!S_ISREG(now.st_mode)) return DeletionVerdict::not_regular;
    // A write-protected file is kept, as a read-only file would be; the mode
    // bits count even for a user whom the system would let write anyway. A
    // read-only mount is no protection of the file's: the unlink tells it.
    constexpr mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
    if ((now.st_mode & write_bits) == 0 || (::faccessat(entry.directory, name, W_OK, 0) != 0 && errno != EROFS)) {
        return DeletionVerdict::write_protected;
    }
    // The reading back found the input's bytes as they were read. A size or
    // a time that moved since the open keeps it all the same: a change the
    // reading back was too early to see (a rewrite whose modification time
    // was put back still shows in the change time, which no one can set),
    // or one that wrote the same bytes again.
    if (now.st_size != input.opened_size || !same_time(now.st_mtim, input.opened_mtime) ||
        !same_time(now.st_ctim, input.opened_ctime)) {
        return DeletionVerdict::modified;
    }
    return DeletionVerdict::allowed;
}

void unlink_the_file_checked(const InputEntry& entry, const InputFile& input, Deletion& deletion) {
    // Out of the way first, under a name no other program uses: what is
    // unlinked is then the entry looked at, not whatever another program
    // renamed over the input's name after the verdict.
    std::string aside;
    if (!rename_aside(entry, aside)) {
        deletion.error = errno;
        return;
    }
    // The rename moved its change time; the size and the modification time
    // still tell a write since the verdict.
    struct stat found {};
    const bool input_itself = ::fstatat(entry.directory, aside.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
                              identity_of(found) == input.identity && S_ISREG(found.st_mode);
    const bool unchanged = input_itself && found.st_size == input.opened_size &&
                           same_time(found.st_mtim, input.opened_mtime);
    if (unchanged && ::unlinkat(entry.directory, aside.c_str(), 0) == 0) return;
    if (unchanged) deletion.error = errno;
    if (!unchanged) deletion.verdict = input_itself ? DeletionVerdict::modified : DeletionVerdict::replaced;
    // Put back where it was found, never over a file that came since.
    if (::renameat2(entry.directory, aside.c_str(), entry.directory, entry.name.c_str(), RENAME_NOREPLACE) != 0) {
        deletion.left_as = aside;
    }
}

}  // namespace file_pair
