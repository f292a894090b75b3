// What a terminal type (TERM) offers that the screen relies on. A small
// built-in list stands in for the terminal database: the types whose
// entry has no alternate screen (no smcup), and the one among them that
// takes no ANSI sequences.
#pragma once

#include <string_view>

namespace pc_model {

// The sequences a terminal reads. ansi: cursor addressing, erase, SGR
// colours and the cursor's visibility as ANSI X3.64 has them (every
// listed type but one takes them, or at least reads and ignores the
// parts it lacks). vt52: ESC Y row column addressing, ESC H ESC J to
// clear; no attributes, no colours, no cursor visibility, ASCII only.
enum class TerminalDialect { ansi, vt52 };

// False for the listed types and their variants ("linux", "linux-16color",
// "vt100", "vt220-8bit" ...); true for every other type.
bool has_alternate_screen(std::string_view term);
// vt52 for "vt52" and its variants ("vt52-basic"), ansi for every other type.
TerminalDialect terminal_dialect(std::string_view term);

}  // namespace pc_model
