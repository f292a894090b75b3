// The bytes a terminal gets for a screen character, in the character set
// of the user's locale. UTF-8 where the locale is UTF-8; the locale's own
// byte where its 8-bit set holds the character; otherwise a plain ASCII
// stand-in (the frame as + - = |, the bar as #). Never a byte that a
// terminal takes for a control: C0, DEL and C1 characters become '?'.
// Pure; no allocation in encode_glyph, so the transcript may use it in a
// signal handler.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc_model {

enum class CharacterSet { utf8, latin1, latin9, ascii };

// The set for a locale's codeset name (as nl_langinfo(CODESET) gives it).
// `c_locale`: the locale is C or POSIX, which gets UTF-8: terminals that
// run with no locale set are UTF-8 nearly everywhere today.
CharacterSet character_set_named(std::string_view codeset, bool c_locale);

// The character an 8-bit set has for `byte` (0x80-0xFF: a C1 control
// for 0x80-0x9F), or -1 where the set is no 8-bit one (UTF-8, ASCII).
int character_of_byte(CharacterSet set, unsigned char byte);

// The bytes for `glyph` (1-4), written to `out`.
std::size_t encode_glyph(CharacterSet set, char32_t glyph, char out[4]);
void append_glyph(std::string& out, CharacterSet set, char32_t glyph);

}  // namespace pc_model
