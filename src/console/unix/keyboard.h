// The keyboard (internal to src/console): where keys come from;
// keyboard.cpp defines console.h's read_key.
#pragma once

namespace console {

// Picks the terminal keys come from and remembers its modes, once: when a
// key is first read or the modes are first changed. A run that does
// neither (a copy without a screen) never opens /dev/tty.
void start_keyboard();

}  // namespace console
