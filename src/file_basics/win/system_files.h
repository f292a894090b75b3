// What an open file is on Windows, for the records above: a handle, a file
// time (FILE_BASIC_INFO's, in 100 ns steps), the file's attributes, and its
// identity (the volume's serial number and the file's id there).
#pragma once

#include <cstdint>

namespace file_basics {

using NativeFile = void*;  // a HANDLE; an open that fails gives no_file, never INVALID_HANDLE_VALUE
inline constexpr NativeFile no_file = nullptr;

using FileTime = std::int64_t;
inline bool same_time(FileTime a, FileTime b) { return a == b; }

using FileMode = std::uint32_t;  // FILE_ATTRIBUTE_*

struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t id_low = 0;  // the file's id of 128 bits (FILE_ID_INFO), or its index of 64
    std::uint64_t id_high = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace file_basics
