// The x86 kernels: SSE2 (every x86-64 has it) and AVX2, each compiled for
// its own instruction set so that the binary still runs on any x86-64.
#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>

#include "upcase/upcase_kernels.h"

namespace upcase {

// Per vector: shift so that 'a' lands on 0, the letters are then the lanes
// equal to their minimum with 25. The mask (-1 per letter) both flips the
// case bit and counts, in byte lanes for at most 255 vectors at a time.
[[gnu::target("sse2")]] std::uint64_t upcase_sse2(std::span<unsigned char> bytes) {
    unsigned char* data = bytes.data();
    std::size_t size = bytes.size();
    const __m128i a = _mm_set1_epi8('a');
    const __m128i last = _mm_set1_epi8(25);
    const __m128i case_bit = _mm_set1_epi8(0x20);
    __m128i totals = _mm_setzero_si128();
    while (size >= 16) {
        const std::size_t vectors = std::min<std::size_t>(size / 16, 255);
        __m128i counts = _mm_setzero_si128();
        for (std::size_t i = 0; i < vectors; ++i, data += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            const __m128i shifted = _mm_sub_epi8(v, a);
            const __m128i lower = _mm_cmpeq_epi8(_mm_min_epu8(shifted, last), shifted);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data), _mm_xor_si128(v, _mm_and_si128(lower, case_bit)));
            counts = _mm_sub_epi8(counts, lower);
        }
        totals = _mm_add_epi64(totals, _mm_sad_epu8(counts, _mm_setzero_si128()));
        size -= vectors * 16;
    }
    const std::uint64_t changed = static_cast<std::uint64_t>(_mm_cvtsi128_si64(totals)) +
                                  static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(totals, totals)));
    return changed + upcase_scalar({data, size});
}

// As the SSE2 kernel, 64 bytes per step in two 32-byte vectors.
[[gnu::target("avx2")]] std::uint64_t upcase_avx2(std::span<unsigned char> bytes) {
    unsigned char* data = bytes.data();
    std::size_t size = bytes.size();
    const __m256i a = _mm256_set1_epi8('a');
    const __m256i last = _mm256_set1_epi8(25);
    const __m256i case_bit = _mm256_set1_epi8(0x20);
    __m256i totals = _mm256_setzero_si256();
    while (size >= 64) {
        const std::size_t steps = std::min<std::size_t>(size / 64, 255);
        __m256i counts0 = _mm256_setzero_si256();
        __m256i counts1 = _mm256_setzero_si256();
        for (std::size_t i = 0; i < steps; ++i, data += 64) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
            const __m256i s0 = _mm256_sub_epi8(v0, a);
            const __m256i s1 = _mm256_sub_epi8(v1, a);
            const __m256i lower0 = _mm256_cmpeq_epi8(_mm256_min_epu8(s0, last), s0);
            const __m256i lower1 = _mm256_cmpeq_epi8(_mm256_min_epu8(s1, last), s1);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(data),
                                _mm256_xor_si256(v0, _mm256_and_si256(lower0, case_bit)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + 32),
                                _mm256_xor_si256(v1, _mm256_and_si256(lower1, case_bit)));
            counts0 = _mm256_sub_epi8(counts0, lower0);
            counts1 = _mm256_sub_epi8(counts1, lower1);
        }
        const __m256i zero = _mm256_setzero_si256();
        totals = _mm256_add_epi64(totals, _mm256_sad_epu8(counts0, zero));
        totals = _mm256_add_epi64(totals, _mm256_sad_epu8(counts1, zero));
        size -= steps * 64;
    }
    const __m128i folded = _mm_add_epi64(_mm256_castsi256_si128(totals), _mm256_extracti128_si256(totals, 1));
    std::uint64_t changed = static_cast<std::uint64_t>(_mm_cvtsi128_si64(folded)) +
                            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(folded, folded)));
    // What is left is less than 64 bytes.
    if (size >= 16) {
        const std::size_t whole = size & ~std::size_t{15};
        changed += upcase_sse2(std::span<unsigned char>(data, whole));
        data += whole;
        size -= whole;
    }
    return changed + upcase_scalar({data, size});
}

}  // namespace upcase

#endif
