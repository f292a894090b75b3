// SHA-256 (FIPS 180-4), incremental. The compression runs on the fastest
// kernel this processor supports (sha256_kernels.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace seal::sha256 {

// Compresses `count` consecutive 64-byte blocks into `state`.
using CompressFunction = void (*)(std::uint32_t state[8], const unsigned char* blocks, std::size_t count);

struct Context {
    std::uint32_t state[8];
    std::uint64_t length;  // bytes hashed so far
    unsigned char block[64];
    std::size_t used;
    CompressFunction compress;
};

void init(Context& context);
void update(Context& context, std::span<const unsigned char> bytes);
std::array<unsigned char, 32> finish(Context& context);

}  // namespace seal::sha256
