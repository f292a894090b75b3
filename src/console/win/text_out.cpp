#include "console/win/text_out.h"

#include <cerrno>
#include <string>

#include "console/console_state.h"
#include "pc_model/text_decoding.h"

namespace console {

HANDLE standard_handle(int fd) {
    static constexpr DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    if (fd < 0 || fd > 2) return nullptr;
    HANDLE handle = ::GetStdHandle(which[fd]);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && ::GetConsoleMode(handle, &mode) != 0;
}

namespace {

bool put_console(HANDLE handle, std::string_view bytes) {
    if (bytes.empty()) return true;
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    const wchar_t* next = wide.data();
    DWORD left = static_cast<DWORD>(wide.size());
    while (left > 0) {
        DWORD put = 0;
        if (::WriteConsoleW(handle, next, left, &put, nullptr) == 0 || put == 0) return false;
        next += put;
        left -= put;
    }
    return true;
}

bool put_file(HANDLE handle, std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
        DWORD put = 0;
        if (::WriteFile(handle, next, chunk, &put, nullptr) == 0 || put == 0) {
            // A pipe whose reader has gone is the one loss a script meets.
            errno = ::GetLastError() == ERROR_NO_DATA || ::GetLastError() == ERROR_BROKEN_PIPE ? EPIPE : EIO;
            return false;
        }
        next += put;
        left -= put;
    }
    return true;
}

}  // namespace

bool put_utf8(int fd, std::string_view bytes) {
    HANDLE handle = standard_handle(fd);
    if (handle == nullptr) {
        errno = EBADF;
        return false;
    }
    if (is_console(handle)) {
        if (put_console(handle, bytes)) return true;
        errno = EIO;
        return false;
    }
    return put_file(handle, bytes);
}

bool write_text(int fd, std::string_view text, bool error_text) {
    if (fd < 0) return true;
    std::string shown;
    shown.reserve(text.size());
    pc_model::for_each_character(text, [&](char32_t glyph) {
        if (glyph == U'\n' || glyph == U'\r' || glyph == U'\t' || glyph == U'\b') {
            shown += static_cast<char>(glyph);
        } else {
            pc_model::append_utf8(shown, pc_model::screen_glyph(glyph));
        }
    });
    if (put_utf8(fd, shown)) return true;
    const int error = errno;
    if (fd == console_state.taken.text_fd) note_text_failed(error_text ? 0 : error);
    errno = error;
    return false;
}

}  // namespace console
