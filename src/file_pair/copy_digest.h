// A digest of the bytes written, kept during the pass and taken again of
// what the file holds afterwards, so that -K rests on what is on the disk.
// Sixty-four bits in four lanes of multiply and rotate, about as fast as
// memory: it guards against another program that wrote the file, not
// against one that forged it. The seed is drawn anew for every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace file_pair {

struct CopyDigest {
    std::uint64_t seed = 0;
    std::uint64_t lanes[4] = {};
    std::uint64_t length = 0;        // bytes added so far
    unsigned char pending[32] = {};  // the start of a stripe not yet whole
    std::size_t pending_size = 0;
};

// A fresh digest; the seed from the system's random source where it gives one.
CopyDigest start_digest();
// The same start again, for a second digest to compare with the first.
CopyDigest start_digest(std::uint64_t seed);
void add_to_digest(CopyDigest& digest, std::span<const unsigned char> bytes);
std::uint64_t digest_value(const CopyDigest& digest);

}  // namespace file_pair
