// Line mode (internal to src/console): the program's text written straight
// to a descriptor while the screen is not owned, and after it is given
// back; line_text.cpp.
#pragma once

#include <string_view>

#include "console/write_text.h"

namespace console {

// write_text (write_text.h) is defined here: in the terminal's character
// set (the locale's; ASCII on a VT52), in the locale's on a pipe or a file.

}  // namespace console
