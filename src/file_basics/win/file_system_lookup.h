// A file system's kind on Windows, by the volume's file-system name
// (file_system_kinds.h).
#pragma once

#include <string_view>

namespace file_basics {

// By the file-system name GetVolumeInformationByHandleW gives ("NTFS",
// "FAT32", ...), in any case; the usual kind for any other.
FileSystemKind file_system_kind(std::string_view name);

}  // namespace file_basics
