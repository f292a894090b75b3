// The run sequence: from the process entry to the summary.
#pragma once

#include <string>

namespace app {

// Exit statuses of the run.
inline constexpr int status_ok = 0;
inline constexpr int status_failure = 1;  // open, read, write, same file, integrity, break
inline constexpr int status_missing_name = 2;

int process_entry(int argc, char* argv[]);
// An early or failed end: message already printed; the first three contact
// lines, cursor normal, process exit with `status`.
[[noreturn]] void end_early(int status);

}  // namespace app
