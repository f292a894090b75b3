// The standard descriptors as found at start (internal to src/console).
#pragma once

namespace console {

// A closed standard descriptor would be taken by the next file opened, and
// our messages would land in it: each gets a read-only stand-in of its own.
void guard_standard_descriptors();
// A terminal that takes escape sequences (TERM, as found at start, set
// and not "dumb").
bool takes_escapes(int fd);
// Both terminals, and the same one.
bool same_terminal(int a, int b);

}  // namespace console
