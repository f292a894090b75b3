// What a terminal type (TERM) offers that the screen relies on. A small
// built-in list stands in for the terminal database: the types whose
// entry has no alternate screen (no smcup).
#pragma once

#include <string_view>

namespace pc_model {

// False for the listed types and their variants ("linux", "linux-16color",
// "vt100", "vt220-8bit" ...); true for every other type.
bool has_alternate_screen(std::string_view term);

}  // namespace pc_model
