// The keyboard (internal to src/console): keys from the console's input
// records as the PC's codes; keyboard.cpp, which also defines console.h's
// read_key.
#pragma once

#include <windows.h>

namespace console {

// One input record as the PC's key: `code` the character's code page 437
// byte ('?' when it has none), or 0 for an extended key, whose scan code
// is `scan` (arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F12 alone and
// with Shift, Ctrl or Alt; Shift-Tab; Alt with a letter or a digit).
// `code` -1: no key (a release, a modifier alone, a key without a code).
struct PcKey {
    int code = -1;
    int scan = -1;
};
PcKey pc_key_of(const KEY_EVENT_RECORD& key);

// At start: the console's input, standard input's when it is one, else
// the console's own (CONIN$), never redirected input.
void start_keyboard();

}  // namespace console
