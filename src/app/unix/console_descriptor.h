// The console's waits and its recording's guard take a descriptor; on
// Linux an open file of the run is one.
#pragma once

#include "file_basics/file_identity.h"

namespace app {

inline int console_descriptor(file_basics::NativeFile file) { return file; }

}  // namespace app
