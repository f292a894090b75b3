// Line mode (internal to src/console): the program's text written straight
// to a descriptor while the screen is not owned, and after it is given
// back; line_text.cpp.
#pragma once

#include <string_view>

namespace console {

// Text outside the owned screen. On a terminal, whatever TERM says and on
// every descriptor, the control bytes of a name must not act on it: they
// show as the glyphs the owned screen gives them, in the terminal's
// character set (the locale's; ASCII on a VT52); line feed, carriage
// return, tab and backspace keep their meaning. Pipes and files get the
// bytes as printed. False, errno set, when the text could not be written;
// a failure on the text's descriptor is noted (note_text_failed).
// `kept`: standard error's text, which the wipe at the end spares.
bool write_text(int fd, std::string_view text, bool kept);

}  // namespace console
