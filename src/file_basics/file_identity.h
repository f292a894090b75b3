// Which file an open descriptor is: its device and inode. Two descriptors
// are the same file when their identities are equal.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace file_basics {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file open on `fd`; false when it cannot be had.
bool identity_of(int fd, FileIdentity& identity);
// The identity of the file `info` was taken of.
inline FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }
// The same open file (device and inode).
bool same_file(int a, int b);

}  // namespace file_basics
