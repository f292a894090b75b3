// The program's text written to a standard handle (internal to
// src/console): UTF-16 to a console, UTF-8 bytes to a file or a pipe;
// text_out.cpp.
#pragma once

#include <string_view>

#include <windows.h>

namespace console {

// The standard handle of descriptor 0 to 2, or nullptr (closed or none).
HANDLE standard_handle(int fd);
// The handle is a console's (GetConsoleMode succeeds): a file or a pipe
// is not, and is never sent a console call but this one.
bool is_console(HANDLE handle);
// Writes UTF-8 bytes as they are to a file or a pipe, converted to UTF-16
// for a console. False when not all of it went, errno set (EIO, EPIPE).
bool put_utf8(int fd, std::string_view bytes);
// Line-mode text as on Linux: line feed, carriage return, tab and
// backspace keep their meaning, any other control shows as the glyph the
// screen gives it; a failure on the text's descriptor is noted
// (note_text_failed). `error_text`: standard error's text, whose loss is
// none of out's.
bool write_text(int fd, std::string_view text, bool error_text);

}  // namespace console
