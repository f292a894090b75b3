/*
 * Hashes input that arrives in pieces of any size. The context carries the state between calls:
 * update passes whole 64-byte blocks to the chosen kernel and buffers the remainder, and finish
 * pads that remainder and reads the digest out of the state. A context must go through init or
 * init_with first, and again after finish, which leaves the padding's effects in it.
 */
#include "seal/sha256.h"

#include <algorithm>
#include <cstring>

#include "seal/sha256_kernels.h"

namespace seal::sha256 {
namespace {

// n must lie in 1 to 31: with 0 the left shift would be by 32, which is undefined.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void compress_block(std::uint32_t state[8], const unsigned char* block) {
    std::uint32_t w[64];
    for (std::size_t i = 0; i < 16; ++i) {
        // Widening each byte before the shift keeps a top byte of 0x80 or more out of an int's
        // sign bit.
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
    }
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                                 round_constants[i] + w[i];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The moves run from h down to a so that each reads its neighbour's old value; t1 and t2
        // are taken before any of them.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

CompressFunction choose_kernel() {
    for (const Kernel& kernel : kernels()) {
        if (kernel.supported) return kernel.compress;
    }
    return compress_portable;
}

}  // namespace

void compress_portable(std::uint32_t state[8], const unsigned char* blocks, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) compress_block(state, blocks + 64 * i);
}

std::span<const Kernel> kernels() {
#if defined(__x86_64__)
    // Built at the first call, so the processor is probed once, and the returned span stays valid
    // afterwards.
    static const Kernel table[] = {
        {"x86_sha", compress_x86_sha, x86_sha_supported()},
        {"portable", compress_portable, true},
    };
#elif defined(__aarch64__)
    static const Kernel table[] = {
        {"arm_sha", compress_arm_sha, arm_sha_supported()},
        {"portable", compress_portable, true},
    };
#else
    static const Kernel table[] = {
        {"portable", compress_portable, true},
    };
#endif
    return table;
}

void init_with(Context& context, CompressFunction compress) {
    static constexpr std::uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(context.state, initial, sizeof initial);
    context.length = 0;
    context.used = 0;
    context.compress = compress;
}

void init(Context& context) {
    static const CompressFunction chosen = choose_kernel();
    init_with(context, chosen);
}

void update(Context& context, std::span<const unsigned char> bytes) {
    if (bytes.empty()) return;  // its data() may be null, which memcpy must not see
    context.length += bytes.size();
    std::size_t i = 0;
    if (context.used > 0) {
        const std::size_t take = std::min(bytes.size(), 64 - context.used);
        std::memcpy(context.block + context.used, bytes.data(), take);
        context.used += take;
        i = take;
        // The input is used up here. Going on would set used to 0 below and lose the buffered
        // bytes.
        if (context.used < 64) return;
        context.compress(context.state, context.block, 1);
        context.used = 0;
    }
    const std::size_t blocks = (bytes.size() - i) / 64;
    if (blocks > 0) context.compress(context.state, bytes.data() + i, blocks);
    i += 64 * blocks;
    // At most 63 bytes are left, so used stays below 64 and finish has room for its 0x80 byte.
    std::memcpy(context.block, bytes.data() + i, bytes.size() - i);
    context.used = bytes.size() - i;
}

std::array<unsigned char, 32> finish(Context& context) {
    const std::uint64_t bit_length = context.length * 8;
    context.block[context.used++] = 0x80;
    // The length needs bytes 56 to 63. With 55 buffered bytes used is now 56 and one block
    // suffices; with 56 it is 57, and the length goes into a block of its own.
    if (context.used > 56) {
        std::memset(context.block + context.used, 0, 64 - context.used);
        context.compress(context.state, context.block, 1);
        context.used = 0;
    }
    std::memset(context.block + context.used, 0, 56 - context.used);
    // Most significant byte first: after 3 bytes of input bit_length is 24, so block[63] is 24 and
    // the seven before it are 0.
    for (int i = 0; i < 8; ++i) context.block[56 + i] = static_cast<unsigned char>(bit_length >> (56 - 8 * i));
    context.compress(context.state, context.block, 1);
    std::array<unsigned char, 32> digest{};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<unsigned char>(context.state[i] >> (24 - 8 * j));
    }
    return digest;
}

}  // namespace seal::sha256
