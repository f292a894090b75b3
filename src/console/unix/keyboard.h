// The keyboard (internal to src/console): where keys come from;
// keyboard.cpp defines console.h's read_key.
#pragma once

namespace console {

// Picks the terminal keys come from and remembers its modes.
void start_keyboard();

}  // namespace console
