// The console's waits and its recording's guard take a descriptor; on
// Windows the run's files are handles, which the console's waits (a break
// is all they wait for) and the recording (there is none) have no use for.
#pragma once

#include "file_basics/file_identity.h"

namespace app {

inline int console_descriptor(file_basics::NativeFile) { return -1; }

}  // namespace app
