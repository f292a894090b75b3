// The variants behind upcase_block, for tests and measurements: each does
// exactly what upcase_block does, on the processors that support it.
#pragma once

#include <cstdint>
#include <span>

namespace upcase {

using UpcaseFunction = std::uint64_t (*)(std::span<unsigned char>);

struct UpcaseKernel {
    const char* name;
    UpcaseFunction convert;
    bool supported;  // this processor can run it
};

// Fastest first; the last one is portable and always supported.
std::span<const UpcaseKernel> upcase_kernels();

// The kernel upcase_block runs: the first one this processor supports.
const UpcaseKernel& chosen_kernel();

// One byte at a time: for the tails that the wider kernels leave.
std::uint64_t upcase_scalar(std::span<unsigned char> bytes);

// Portable kernel: eight bytes at a time in a 64-bit word.
std::uint64_t upcase_words(std::span<unsigned char> bytes);

#if defined(__x86_64__)
std::uint64_t upcase_sse2(std::span<unsigned char> bytes);
std::uint64_t upcase_avx2(std::span<unsigned char> bytes);
#endif

}  // namespace upcase
