#include "upcase/upcase.h"

#include <algorithm>
#include <cstring>

#include "cpu/cpu_features.h"
#include "upcase/upcase_kernels.h"

namespace upcase {
namespace {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

// Sum of the eight byte lanes of `lanes`.
std::uint64_t sum_lanes(std::uint64_t lanes) {
    const std::uint64_t pairs = (lanes & 0x00FF00FF00FF00FFULL) + ((lanes >> 8) & 0x00FF00FF00FF00FFULL);
    return (pairs * 0x0001000100010001ULL) >> 48;
}

}  // namespace

std::uint64_t upcase_scalar(std::span<unsigned char> bytes) {
    std::uint64_t changed = 0;
    for (unsigned char& byte : bytes) {
        const bool lower = byte >= 'a' && byte <= 'z';
        byte = static_cast<unsigned char>(byte - (lower ? 0x20 : 0));
        changed += lower;
    }
    return changed;
}

std::uint64_t upcase_words(std::span<unsigned char> bytes) {
    unsigned char* data = bytes.data();
    std::size_t size = bytes.size();
    std::uint64_t changed = 0;
    while (size >= 8) {
        // Byte lanes count at most 255 words before they are summed.
        std::uint64_t counts = 0;
        const std::size_t words = std::min<std::size_t>(size / 8, 255);
        for (std::size_t i = 0; i < words; ++i, data += 8) {
            std::uint64_t word;
            std::memcpy(&word, data, 8);
            // With the top bits cleared no lane can carry into the next:
            // at_least_a has the top bit of a lane set where it is 0x61 or
            // more, past_z where it is 0x7B or more.
            const std::uint64_t low7 = word & ~high_bits;
            const std::uint64_t at_least_a = low7 + ones * (0x80 - 'a');
            const std::uint64_t past_z = low7 + ones * (0x80 - 'z' - 1);
            const std::uint64_t lower = at_least_a & ~past_z & ~word & high_bits;
            word ^= lower >> 2;  // 0x80 >> 2 is the case bit 0x20
            std::memcpy(data, &word, 8);
            counts += lower >> 7;
        }
        changed += sum_lanes(counts);
        size -= words * 8;
    }
    return changed + upcase_scalar({data, size});
}

std::span<const UpcaseKernel> upcase_kernels() {
#if defined(__x86_64__)
    static const UpcaseKernel kernels[] = {
        {"avx2", upcase_avx2, cpu::has_avx2()},
        {"sse2", upcase_sse2, cpu::has_sse2()},
        {"words", upcase_words, true},
    };
#else
    static const UpcaseKernel kernels[] = {
        {"words", upcase_words, true},
    };
#endif
    return kernels;
}

const UpcaseKernel& chosen_kernel() {
    static const UpcaseKernel& chosen = []() -> const UpcaseKernel& {
        const auto kernels = upcase_kernels();
        for (const UpcaseKernel& kernel : kernels) {
            if (kernel.supported) return kernel;
        }
        return kernels.back();  // portable
    }();
    return chosen;
}

std::uint64_t upcase_block(std::span<unsigned char> bytes) {
    static const UpcaseFunction kernel = chosen_kernel().convert;
    return kernel(bytes);
}

}  // namespace upcase
