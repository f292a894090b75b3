// The seal's digest: four 64-bit lanes, each taking every fourth 8-byte
// word of the text (little-endian on every machine, so that the build
// machine and a target of any byte order agree) through a multiply, add and
// rotate that is one-to-one in the word, so a change within any one word
// always changes the digest; a change of many words goes unnoticed with
// odds of about one in 2^64. It guards against a damaged or patched file
// that nobody sealed again, not against someone who rewrites the seal
// beside it, which no digest kept in the same file can, and it hashes the
// text in a few microseconds at every start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace seal::lane_hash {

inline constexpr std::size_t lanes = 4;
inline constexpr std::size_t stripe_size = 8 * lanes;
inline constexpr std::size_t digest_size = 8 * lanes;

struct Context {
    std::uint64_t lane[lanes];
    std::uint64_t length;  // bytes hashed so far
    unsigned char stripe[stripe_size];
    std::size_t used;  // bytes waiting in `stripe`
};

void init(Context& context);
// Pieces fed in any split give the digest of the whole.
void update(Context& context, std::span<const unsigned char> bytes);
std::array<unsigned char, digest_size> finish(Context& context);

}  // namespace seal::lane_hash
