#include "file_basics/file_system_kinds.h"

#include <cctype>
#include <string>

#include <windows.h>

namespace file_basics {
namespace {

struct KindRow {
    std::string_view name;
    FileSystemKind kind;
};

// A new kind is a row. FAT's times move in 2 s steps, exFAT's in 10 ms,
// those of CD and DVD file systems in 1 s.
constexpr KindRow kinds[] = {
    {"NTFS", {.reservation_pays = true}}, {"ReFS", {.reservation_pays = true}}, {"FAT", {.coarse_times = true}},
    {"FAT32", {.coarse_times = true}},    {"exFAT", {.coarse_times = true}},    {"CDFS", {.coarse_times = true}},
    {"UDF", {.coarse_times = true}},
};

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

FileSystemKind file_system_kind(std::string_view name) {
    for (const KindRow& row : kinds) {
        if (same_name(row.name, name)) return row.kind;
    }
    return {};
}

FileSystemKind file_system_kind_of(NativeFile fd) {
    if (fd == no_file) return {};
    wchar_t name[MAX_PATH + 1] = {};
    if (GetVolumeInformationByHandleW(fd, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1) == 0) {
        return {};
    }
    // The names of the kinds are ASCII; any other character names none of them.
    std::string ascii;
    for (const wchar_t* c = name; *c != L'\0'; ++c) ascii += *c < 0x80 ? static_cast<char>(*c) : '?';
    return file_system_kind(ascii);
}

}  // namespace file_basics
