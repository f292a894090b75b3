// The keyboard (internal to src/console): where keys come from, and
// console.h's read_key.
#pragma once

namespace console {

// Picks the terminal keys come from and remembers its modes.
void start_keyboard();
// One key as read_key gives it: the prompt shown first, no wait where
// nobody can answer.
int next_key();

}  // namespace console
