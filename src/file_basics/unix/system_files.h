// What an open file is on Linux, for the records above: a descriptor, a
// time of the file's (seconds and nanoseconds), its type and permission
// bits, and its identity (device and inode).
#pragma once

#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

namespace file_basics {

using NativeFile = int;
inline constexpr NativeFile no_file = -1;

using FileTime = timespec;
inline bool same_time(const FileTime& a, const FileTime& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

using FileMode = mode_t;

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `info` was taken of.
inline FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

}  // namespace file_basics
