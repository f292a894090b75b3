// The keyboard break (Ctrl-C) during a run.
#pragma once

namespace app {

// If a break is pending: "Control-Break pressed.  Program aborting ...",
// cursor normal, and the ordinary exit with status 1 (the exit routine runs).
void check_break();

}  // namespace app
