#include "file_basics/self_fd_path.h"

namespace file_basics {

std::string self_fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace file_basics
