// The program's text outside the owned screen (internal to src/console),
// written by the system's part: unix/line_text.cpp, win/text_out.cpp.
#pragma once

#include <string_view>

namespace console {

// Text on a descriptor, a terminal, a pipe or a file alike: names come
// already shown (console.h's shown_name), so a control byte left is the
// text's own; line feed, carriage return, tab and backspace keep their
// meaning, any other shows as the glyph the owned screen gives it. False,
// errno set, when the text could not be written; a failure on the text's
// descriptor is noted (note_text_failed). `error_text`: standard error's
// text, whose loss is none of out's.
bool write_text(int fd, std::string_view text, bool error_text);

}  // namespace console
