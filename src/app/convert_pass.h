// The conversion pass over the run record's two open streams, and its
// block: the most bytes moved by one read and one write.
#pragma once

#include <cstdint>

namespace app {

// Large enough to run at the speed of a plain copy (128 and 192 KiB measured
// some 5 % slower, 512 KiB no faster), small enough that a block is
// converted well within the 10 ms that the elapsed line may lag.
inline constexpr std::int64_t pass_block_capacity = std::int64_t{256} * 1024;

// Converts the run record's input into its output, `block_size` bytes (1
// to pass_block_capacity) asked for per read: only the tests ask for
// fewer, to put the block edges where they want them. Ends at the end of
// the input or at a failure, which the file's stream keeps.
void convert_pass(std::int64_t block_size = pass_block_capacity);

}  // namespace app
