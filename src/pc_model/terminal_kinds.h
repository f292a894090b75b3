// What a terminal type (TERM) offers that the screen relies on: the one
// place that maps a type to its alternate screen, its dialect and the
// character set it shows, the colours it has and whether its cursor can
// be hidden. A small built-in table stands in for the terminal database:
// the types whose entry has no alternate screen (no smcup), the one among
// them that takes no ANSI sequences, and what each entry lists of colours
// (colors) and of the cursor's visibility (civis, cnorm); only what a
// kind's entry lists is sent to it.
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
    // 0: no colours; 8: the eight, bright ones shown as bold; 16: the
    // bright ones too (16 or more in the entry). By the listed type, else
    // by the variant's name ("-mono", "-m", "-16color", "-256color" ...),
    // else 8, as most entries (xterm, screen) have.
    int colours = 8;
    // The entry has civis and cnorm: the cursor may be hidden and shown.
    bool cursor_visibility = true;
    // The entry has am: a line longer than the window goes on on the next
    // row (a VT52 writes over its last column instead).
    bool automatic_margins = true;
};

// The kind of `term` on a terminal in a locale of character set `locale`.
// `in_gnu_screen`: a GNU screen session's window is the terminal (its
// STY set, and no tmux inside it). Its default setup ignores the
// alternate screen that its types ("screen", "screen-256color" ...) list,
// so that a run drawn there and then written as the transcript would
// show twice: those types are drawn on in place there.
TerminalKind terminal_kind(std::string_view term, CharacterSet locale, bool in_gnu_screen = false);

}  // namespace pc_model
