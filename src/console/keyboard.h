// The keyboard's start (internal to src/console; read_key is in console.h).
#pragma once

namespace console {

// Picks the terminal keys come from and remembers its modes.
void start_keyboard();

}  // namespace console
