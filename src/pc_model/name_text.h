// A file name as every message shows it. Its bytes come from the command
// line, where anything may stand: none of them may act on a terminal
// (move the cursor, end a line, start a sequence) wherever the message
// goes, a terminal, a pipe or a file, since a pipe's or a file's text may
// reach one later. Pure.
#pragma once

#include <string>
#include <string_view>

#include "pc_model/character_set.h"

namespace pc_model {

// `name` as UTF-8 text that holds no control character: each C0 control
// and DEL as the PC's glyph for it, each C1 control as '?'. A run of bytes
// 0x80-0xFF that is valid UTF-8 shows as UTF-8 (names as typed); any
// other run as the characters of `locale` where it is an 8-bit set
// (Latin-1: 0xE9 is é), else as their code page 437 glyphs.
std::string render_name(std::string_view name, CharacterSet locale);

}  // namespace pc_model
