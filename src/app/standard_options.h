// The two options every command-line program answers: --help and
// --version, each only as the one argument.
#pragma once

namespace app {

// With "--help" or "--version" as the only argument, runs the integrity
// check, prints the usage text or the name and version to standard output
// and returns true: the run ends there with status 0, without key wait,
// screen or contact block. Any other command line returns false and goes to
// the option scanner as it is.
bool answer_standard_option(int argc, const char* const argv[]);

}  // namespace app
