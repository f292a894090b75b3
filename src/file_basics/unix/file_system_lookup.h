// A file system's kind on Linux, by its magic number (file_system_kinds.h).
#pragma once

#include <cstdint>

namespace file_basics {

// By the file system's magic number; the usual kind for any other.
FileSystemKind file_system_kind(std::uint32_t file_system_type);

}  // namespace file_basics
