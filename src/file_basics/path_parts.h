// A path's directory ("." for a bare name) and its entry's name there: the
// output's directory is synced, the input's entry deleted through its own.
#pragma once

#include <string>

namespace file_basics {

struct PathParts {
    std::string directory;
    std::string name;
};
PathParts split_path(const std::string& path);

}  // namespace file_basics
