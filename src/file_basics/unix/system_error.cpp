#include "file_basics/system_error.h"

#include <cstring>

namespace file_basics {

const char* system_error_text(int error) { return std::strerror(error); }

}  // namespace file_basics
