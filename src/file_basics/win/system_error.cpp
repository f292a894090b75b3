#include "file_basics/system_error.h"

#include <cstdio>

#include <windows.h>

namespace file_basics {

const char* system_error_text(int error) {
    // One text at a time, as strerror's: the program runs on one thread.
    static char text[512];
    wchar_t wide[256];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(error), 0, wide, 256, nullptr);
    int size = length == 0 ? 0
                           : WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text,
                                                 static_cast<int>(sizeof text) - 1, nullptr, nullptr);
    if (size <= 0) {
        std::snprintf(text, sizeof text, "system error %d", error);
        return text;
    }
    // The system's texts end in a full stop and a line end; the messages
    // that tell them put their own.
    while (size > 0 &&
           (text[size - 1] == '\n' || text[size - 1] == '\r' || text[size - 1] == ' ' || text[size - 1] == '.')) {
        --size;
    }
    text[size] = '\0';
    return text;
}

}  // namespace file_basics
