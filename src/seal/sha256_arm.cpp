// The aarch64 kernel: the Crypto extension's SHA-256 instructions, compiled
// for them alone so that the binary still runs on any ARMv8; chosen only
// where the kernel reports them.
#if defined(__aarch64__)

#include <arm_neon.h>
#include <sys/auxv.h>

#include <asm/hwcap.h>

#include "seal/sha256_kernels.h"

namespace seal::sha256 {

bool arm_sha_supported() { return (getauxval(AT_HWCAP) & HWCAP_SHA2) != 0; }

// The instructions keep the state as ABCD and EFGH; each sha256h/sha256h2
// pair does four rounds.
[[gnu::target("+crypto")]] void compress_arm_sha(std::uint32_t state[8], const unsigned char* blocks,
                                                 std::size_t count) {
    uint32x4_t abcd = vld1q_u32(state);
    uint32x4_t efgh = vld1q_u32(state + 4);

    for (; count > 0; --count, blocks += 64) {
        const uint32x4_t abcd_before = abcd;
        const uint32x4_t efgh_before = efgh;
        uint32x4_t w[4];  // words 4g to 4g+3 of the schedule, in w[g % 4]
#pragma GCC unroll 16
        for (std::size_t g = 0; g < 16; ++g) {
            if (g < 4) {
                w[g] = vreinterpretq_u32_u8(vrev32q_u8(vld1q_u8(blocks + 16 * g)));
            } else {
                w[g % 4] = vsha256su1q_u32(vsha256su0q_u32(w[g % 4], w[(g + 1) % 4]), w[(g + 2) % 4], w[(g + 3) % 4]);
            }
            const uint32x4_t words = vaddq_u32(w[g % 4], vld1q_u32(round_constants + 4 * g));
            const uint32x4_t abcd_old = abcd;
            abcd = vsha256hq_u32(abcd, efgh, words);
            efgh = vsha256h2q_u32(efgh, abcd_old, words);
        }
        abcd = vaddq_u32(abcd, abcd_before);
        efgh = vaddq_u32(efgh, efgh_before);
    }

    vst1q_u32(state, abcd);
    vst1q_u32(state + 4, efgh);
}

}  // namespace seal::sha256

#endif
