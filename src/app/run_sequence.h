// The run sequence: from the process entry to the summary.
#pragma once

namespace app {

// The run from the options to the summary; returns the exit status of a
// run that reached the summary (or of --help and --version). Every other
// end leaves through end_run on its own.
int process_entry(int argc, char* argv[]);

}  // namespace app
