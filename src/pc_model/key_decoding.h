// Terminal key bytes to PC key codes. An arrow, Home, End, PgUp, PgDn, Ins,
// Del, F1-F12 or Shift-Tab sequence, with Shift, Ctrl or Alt too, and Alt
// with a letter or a digit (ESC, then it), give 0, then the PC's scan code
// for that key at the next take; a lone ESC (nothing follows in time) is
// 27; a UTF-8 character gives its CP437 code ('?' when the code page has
// none); unknown sequences give 27.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc_model {

struct KeyboardState {
    unsigned char bytes[64];  // read from the terminal, not yet taken
    std::size_t length = 0;
    int pending_scan = -1;  // the second half of an extended key
};

void keyboard_feed(KeyboardState& state, std::string_view bytes);
// The next key code, or -1 when the bytes so far may be the start of a
// longer sequence and more bytes are expected. With `complete` set (no more
// bytes came in time), what stands is taken as it is.
int keyboard_take(KeyboardState& state, bool complete);

}  // namespace pc_model
