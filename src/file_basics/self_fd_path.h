// Linux only (unix/): the name under /proc of an open descriptor of this process: opened
// again, it gives an open file of its own; read as a link, the path of
// the file open there.
#pragma once

#include <string>

namespace file_basics {

std::string self_fd_path(int fd);

}  // namespace file_basics
