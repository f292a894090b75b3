/*
 * Converts names between UTF-8 and UTF-16 in two system calls each way: the first only measures,
 * the second fills a string resized to that length.
 */
#include "windows_names.h"

#include <windows.h>

namespace file_basics {

bool wide_name(std::string_view name, std::wstring& wide) {
    wide.clear();
    // MultiByteToWideChar fails on a size of zero, which would make an empty name look like bad
    // UTF-8.
    if (name.empty()) return true;
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()),
                                           nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), wide.data(),
                               length) == length;
}

std::string utf8_name(std::wstring_view wide) {
    std::string name;
    if (wide.empty()) return name;
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                           nullptr);
    // A failed conversion gives an empty name, just as an empty input does.
    if (length <= 0) return name;
    name.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), name.data(), length, nullptr, nullptr);
    return name;
}

}  // namespace file_basics
