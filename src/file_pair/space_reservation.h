// The room for the whole copy, reserved at the start where it pays and
// given back by a run that does not complete.
#pragma once

#include <cstdint>

#include "file_pair/file_pair.h"

namespace file_pair {

// An empty regular output gets the input's length reserved on the disk at
// once, on the file systems where that pays (file_basics/file_system_kinds.h): the file
// system then need not find room for it write by write. Never the caller's
// own file (standard output's): another writer may share it, and its give
// back would punch out what that one wrote beyond our end.
void reserve_space(OutputFile& output, std::int64_t length);
// Gives back what was reserved beyond the end of the file: a run that ends
// before the whole input is written must not hold the room for it.
// Async-signal-safe.
void give_back_reserved_space(const OutputFile& output);

}  // namespace file_pair
