// The x86 kernel: the SHA extensions, compiled for them alone so that the
// binary still runs on any x86-64; chosen only where the processor has them.
#if defined(__x86_64__)

#include <immintrin.h>

#include "cpu/cpu_features.h"
#include "seal/sha256_kernels.h"

namespace seal::sha256 {

bool x86_sha_supported() { return cpu::has_sha_extensions(); }

// The instructions keep the state as the halves ABEF and CDGH; each
// sha256rnds2 does two rounds, taking the two message-plus-constant words
// from the low half of its third operand, and gives the new ABEF, so the
// halves trade places with each one: after a pair each is its own again.
[[gnu::target("sha,sse4.1,ssse3")]] void compress_x86_sha(std::uint32_t state[8], const unsigned char* blocks,
                                                          std::size_t count) {
    const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abef_before = abef;
        const __m128i cdgh_before = cdgh;
        __m128i w[4];  // words 4g to 4g+3 of the schedule, in w[g % 4]
#pragma GCC unroll 16
        for (std::size_t g = 0; g < 16; ++g) {
            if (g < 4) {
                w[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * g)), byte_swap);
            } else {
                // W[t-16] + s0(W[t-15]), then + W[t-7], then + s1(W[t-2]).
                const __m128i partial = _mm_sha256msg1_epu32(w[g % 4], w[(g + 1) % 4]);
                const __m128i with_w7 = _mm_add_epi32(partial, _mm_alignr_epi8(w[(g + 3) % 4], w[(g + 2) % 4], 4));
                w[g % 4] = _mm_sha256msg2_epu32(with_w7, w[(g + 3) % 4]);
            }
            __m128i words = _mm_add_epi32(w[g % 4],
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(round_constants + 4 * g)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
            words = _mm_shuffle_epi32(words, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
        }
        abef = _mm_add_epi32(abef, abef_before);
        cdgh = _mm_add_epi32(cdgh, cdgh_before);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

}  // namespace seal::sha256

#endif
