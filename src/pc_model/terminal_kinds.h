// What a terminal type (TERM) offers that the screen relies on: the one
// place that maps a type to its alternate screen, its dialect and the
// character set it shows. A small built-in list stands in for the
// terminal database: the types whose entry has no alternate screen (no
// smcup), and the one among them that takes no ANSI sequences.
#pragma once

#include <string_view>

#include "pc_model/character_set.h"

namespace pc_model {

// The sequences a terminal reads (terminal_sequences.h has each one's).
// ansi: cursor addressing, erase, SGR colours and the cursor's visibility
// as ANSI X3.64 has them (every listed type but one takes them, or at
// least reads and ignores the parts it lacks). vt52: ESC Y row column
// addressing, ESC H ESC J to clear; no attributes, no colours, no cursor
// visibility, ASCII only.
enum class TerminalDialect { ansi, vt52 };

struct TerminalKind {
    // False for the listed types and their variants ("linux",
    // "linux-16color", "vt100", "vt220-8bit" ...); true for every other type.
    bool alternate_screen = true;
    // vt52 for "vt52" and its variants ("vt52-basic"), ansi for every other type.
    TerminalDialect dialect = TerminalDialect::ansi;
    // The locale's, or ASCII where the type shows nothing else (a VT52).
    CharacterSet character_set = CharacterSet::utf8;
};

// The kind of `term` on a terminal in a locale of character set `locale`.
TerminalKind terminal_kind(std::string_view term, CharacterSet locale);

}  // namespace pc_model
