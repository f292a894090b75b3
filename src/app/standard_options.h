// The two options every command-line program answers: --help and
// --version, each only as the one argument.
#pragma once

namespace app {

// With "--help" or "--version" as the only argument, runs the integrity
// check, prints the usage text or the name and version to standard output
// and returns the status the run ends with there, without key wait, screen
// or contact block: 0, or 1 with a reason on standard error when the text
// could not be written, for that text is all such a run gives. Any other
// command line returns -1 and goes to the option scanner as it is.
int answer_standard_option(int argc, const char* const argv[]);

}  // namespace app
