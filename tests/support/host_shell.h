// A command of the build machine's shell, for the tests whose reference is
// one of its tools (tr). Its system part is in unix/ or win/,
// which CMake puts on the include path; under wine the tools are the build
// machine's own.
#pragma once

#include <string>

#include "system_support.h"

namespace test_support {

// 0 when `command` (a POSIX shell command line) ran and succeeded.
inline int run_host_shell(const std::string& command) { return system_part::run_host_shell(command); }

}  // namespace test_support
