#include "file_basics/file_identity.h"

#include <sys/stat.h>

namespace file_basics {

bool identity_of(NativeFile fd, FileIdentity& identity) {
    struct stat file {};
    if (::fstat(fd, &file) != 0) return false;
    identity = identity_of(file);
    return true;
}

bool same_file(NativeFile a, NativeFile b) {
    FileIdentity first, second;
    return identity_of(a, first) && identity_of(b, second) && first == second;
}

}  // namespace file_basics
