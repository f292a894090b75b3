// The start step that refuses to run a changed or damaged executable.
#pragma once

namespace app {

// Verifies the running executable's seal; on a mismatch prints why and
// ends with status 1, before any file is touched.
void run_integrity_check();

}  // namespace app
