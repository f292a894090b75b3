// The system's text for one of its error codes: errno on Linux, a
// GetLastError code on Windows, which the records keep as they are.
#pragma once

namespace file_basics {

const char* system_error_text(int error);

}  // namespace file_basics
