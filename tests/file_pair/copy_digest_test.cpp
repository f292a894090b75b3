// The digest the reading back compares: the same bytes give the same value
// however the writes cut them, and a copy that differs in any byte, in
// order or in length gives another.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "file_pair/copy_digest.h"

namespace {

std::vector<unsigned char> sample(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    std::uint32_t state = 12345;
    for (unsigned char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

std::uint64_t digest_in_pieces(std::span<const unsigned char> bytes, std::size_t piece, std::uint64_t seed = 7) {
    file_pair::CopyDigest digest = file_pair::start_digest(seed);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        file_pair::add_to_digest(digest, bytes.subspan(at, std::min(piece, bytes.size() - at)));
    }
    return file_pair::digest_value(digest);
}

TEST(CopyDigest, TheSameBytesWhateverTheWritesThatCarriedThem) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{5}, std::size_t{31}, std::size_t{32}, std::size_t{33}, std::size_t{100'003}}) {
        const std::vector<unsigned char> bytes = sample(size);
        const std::uint64_t whole = digest_in_pieces(bytes, size == 0 ? 1 : size);
        for (const std::size_t piece : {1, 3, 8, 31, 32, 33, 4096}) {
            EXPECT_EQ(digest_in_pieces(bytes, piece), whole) << "size " << size << ", pieces of " << piece;
        }
    }
}

TEST(CopyDigest, AnyOtherCopyDiffers) {
    const std::vector<unsigned char> bytes = sample(1000);
    const std::uint64_t original = digest_in_pieces(bytes, 256);
    // A byte changed in the first stripe, in the middle, in the tail that
    // fills no whole stripe (1000 = 31 stripes and 8 bytes).
    for (const std::size_t at : {std::size_t{0}, std::size_t{500}, std::size_t{995}}) {
        std::vector<unsigned char> changed = bytes;
        changed[at] ^= 0x20;  // a letter's case
        EXPECT_NE(digest_in_pieces(changed, 256), original) << "byte " << at;
    }
    std::vector<unsigned char> swapped = bytes;
    std::swap(swapped[10], swapped[11]);
    EXPECT_NE(digest_in_pieces(swapped, 256), original) << "two bytes swapped";
    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    EXPECT_NE(digest_in_pieces(longer, 256), original) << "a NUL byte more";
    EXPECT_NE(digest_in_pieces(std::span(bytes).first(999), 256), original) << "a byte less";
    // Another writer's zeros over the start (an emptied file written on).
    std::vector<unsigned char> zeroed = bytes;
    std::fill(zeroed.begin(), zeroed.begin() + 64, 0);
    EXPECT_NE(digest_in_pieces(zeroed, 256), original) << "the start zeroed";
    EXPECT_NE(digest_in_pieces(bytes, 256, 8), original) << "another seed";
}

}  // namespace
