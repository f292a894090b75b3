// The exit routine that ends every ordinary run, and the contact block.
#pragma once

namespace app {

// Deletion (-K), beep (-T), a line feed, the contact block, cursor normal.
void exit_routine();
// Lines 1 to 3 of the contact block, as the early ends print them.
void print_contact_head();

}  // namespace app
