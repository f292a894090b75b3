// Which file an open file is: on Linux its device and inode, on Windows
// its volume's serial number and its file index there (system_files.h, of
// the system's folder). Two open files are the same file when their
// identities are equal.
#pragma once

#include "system_files.h"

namespace file_basics {

// The identity of the file open on `fd` (a handle on Windows); false when it
// cannot be had.
bool identity_of(NativeFile fd, FileIdentity& identity);
// The same open file.
bool same_file(NativeFile a, NativeFile b);

}  // namespace file_basics
