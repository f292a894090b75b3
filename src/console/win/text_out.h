// The program's text written to a standard handle (internal to
// src/console): UTF-16 to a console, UTF-8 bytes to a file or a pipe;
// text_out.cpp.
#pragma once

#include <string_view>

#include <windows.h>

#include "console/write_text.h"

namespace console {

// The standard handle of descriptor 0 to 2, or nullptr (closed or none).
HANDLE standard_handle(int fd);
// The handle is a console's (GetConsoleMode succeeds): a file or a pipe
// is not, and is never sent a console call but this one.
bool is_console(HANDLE handle);
// Writes UTF-8 bytes as they are to a file or a pipe, converted to UTF-16
// for a console. False when not all of it went, errno set (EIO, EPIPE).
bool put_utf8(int fd, std::string_view bytes);
// write_text (write_text.h) is defined here: UTF-16 to a console, UTF-8
// to a file or a pipe.

}  // namespace console
