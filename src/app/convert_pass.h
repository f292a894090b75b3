// The conversion pass's block: the most bytes moved by one read and one write.
#pragma once

#include <cstdint>

namespace app {

// Small enough that the read's source pages and the block fit in a core's
// second-level cache together (the conversion then finds the block there;
// 256 KiB measured about a tenth slower), large enough that the calls cost
// little; converted well within the 10 ms that the elapsed line may lag.
inline constexpr std::int64_t pass_block_capacity = std::int64_t{128} * 1024;

// Bytes asked for per read, 1 to pass_block_capacity. Only the tests make
// it smaller, to put the block edges where they want them.
extern std::int64_t pass_block_size;

}  // namespace app
