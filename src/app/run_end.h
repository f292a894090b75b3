// Where the run ends: every end of the process, whatever its depth, comes
// here (a fatal signal through its hook), so that what the run holds is
// given back on each of them.
#pragma once

namespace app {

// Gives back what the run holds (the room reserved for the output beyond
// what was written) and ends the process with `status`: through the
// ordinary exit, so that the exit routine runs, or for status_no_clock the
// abnormal end (the terminal given back, "Abnormal program termination\r\n"
// straight to standard error, no at-exit routine).
[[noreturn]] void end_run(int status);
// An early or failed end, its message already printed: the first three
// contact lines, cursor normal, then end_run.
[[noreturn]] void end_early(int status);
// The give-back alone, for a fatal signal's handler, which then ends the
// process by the signal. Async-signal-safe.
void give_back_what_the_run_holds();
// At exit, after the console has given the terminal back and written the
// transcript (so registered before the console's leave): the run's own
// text that could not be written is told, "tarnoval: standard output:
// reason", and a run that would end with status 0 ends with 1. A reader
// that closed its pipe (EPIPE) wanted no more: no failure.
void end_on_lost_text();

}  // namespace app
