// The input's entry on Windows: the file under the input's name, opened
// with the right to delete it (DELETE) from the decision to the deletion,
// never through a link (a reparse point is opened itself). The check and
// the deletion go through this one handle, so exactly the file checked
// goes, whatever is renamed over the name in between.
#pragma once

#include "system_files.h"

namespace file_pair {

struct InputEntry {
    file_basics::NativeFile file = file_basics::no_file;
    bool may_delete = false;  // opened with DELETE; else only to look at it
    int error = 0;            // why it could not be opened at all
};

}  // namespace file_pair
