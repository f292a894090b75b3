// The keyboard break (Ctrl-C) during a run.
#pragma once

namespace app {

// May end the process (hence the name). If a break is pending:
// "Control-Break pressed.  Program aborting ...", cursor normal, and the
// ordinary exit with status 1 (the exit routine runs, at exit).
void exit_if_break();

}  // namespace app
