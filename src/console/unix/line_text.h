// Line mode (internal to src/console): the program's text written straight
// to a descriptor while the screen is not owned, and after it is given
// back; line_text.cpp.
#pragma once

#include <string_view>

namespace console {

// Text outside the owned screen, on every descriptor, a terminal, a pipe
// or a file alike (a pipe may lead to a terminal): names come already
// shown (console.h's shown_name), so a control byte left is the text's
// own; line feed, carriage return, tab and backspace keep their meaning,
// any other shows as the glyph the owned screen gives it. In the
// terminal's character set (the locale's; ASCII on a VT52), in the
// locale's on a pipe or a file. False, errno set, when the text could not be written;
// a failure on the text's descriptor is noted (note_text_failed).
// `error_text`: standard error's text, whose loss is none of out's.
bool write_text(int fd, std::string_view text, bool error_text);

}  // namespace console
