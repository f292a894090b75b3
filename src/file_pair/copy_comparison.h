// Whether the copy is the conversion of the input as the two files stand:
// the input read again, each block converted as the pass converted it and
// compared with the copy's block beside it. A deletion rests on this, not
// on what was once read or written, nor on the files' times.
#pragma once

#include <cstdint>
#include <span>

#include "system_files.h"

namespace file_pair {

// The pass's conversion, handed in from above (Hooks): converts in place.
using Convert = std::uint64_t (*)(std::span<unsigned char>);

// The bytes moved by one read of each file: large enough that the reads
// cost no more than a plain copy's, small enough that both blocks stay in
// the processor's cache while they are converted and compared.
inline constexpr std::int64_t comparison_block = std::int64_t{256} * 1024;

// True when `copy` is `input` converted; `input` is converted in place
// (the caller's scratch). Every byte counts, the last of any length too.
bool converts_to(std::span<unsigned char> input, std::span<const unsigned char> copy, Convert convert);

enum class Comparison {
    same,
    differs,      // a byte differs
    ended_early,  // either file ends before `length`
    failed,       // a read failed
};
struct ComparisonResult {
    Comparison found = Comparison::failed;
    int error = 0;             // the failed read's errno (GetLastError's code)
    bool in_the_copy = false;  // and whether it was the copy's
};
// Reads `length` bytes of the input (from its start) and of the copy (from
// `copy_from`) side by side and compares them block by block.
ComparisonResult compare_files(file_basics::NativeFile input_fd, file_basics::NativeFile copy_fd,
                               std::int64_t copy_from, std::int64_t length, Convert convert);

}  // namespace file_pair
