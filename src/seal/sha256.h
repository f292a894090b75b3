// SHA-256 (FIPS 180-4), incremental.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace seal::sha256 {

struct Context {
    std::uint32_t state[8];
    std::uint64_t length;  // bytes hashed so far
    unsigned char block[64];
    std::size_t used;
};

void init(Context& context);
void update(Context& context, std::span<const unsigned char> bytes);
std::array<unsigned char, 32> finish(Context& context);

}  // namespace seal::sha256
