// The test support's system part on Linux (see host_shell.h).
#pragma once

#include <cstdlib>
#include <string>

namespace test_support::system_part {

inline bool make_folder(std::string& pattern) { return ::mkdtemp(pattern.data()) != nullptr; }

inline int run_host_shell(const std::string& command) { return std::system(command.c_str()); }

}  // namespace test_support::system_part
