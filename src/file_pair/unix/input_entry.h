// The input's entry on Linux: its directory, held open from the decision to
// the deletion, and its name there: the check and the unlink go through the
// same directory, so one swapped for a link in between cannot redirect them.
#pragma once

#include <string>

namespace file_pair {

struct InputEntry {
    int directory = -1;
    std::string name;
};

}  // namespace file_pair
