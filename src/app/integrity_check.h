// The executable guards itself against change: the build seals it with a
// digest of its own bytes, and the program checks the seal at start.
#pragma once

#include <span>
#include <string_view>

namespace app {

// True when the file at `path` carries a seal that matches its bytes.
bool verify_seal(std::string_view path);
// Start step: verifies /proc/self/exe; on a mismatch prints why and ends with status 1.
void run_integrity_check();

}  // namespace app
