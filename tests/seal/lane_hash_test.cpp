// The seal's digest: the same for any split of the input into pieces,
// changed by any one changed byte, by a trailing zero byte and by a
// reordering, and fixed in its format.
#include "seal/lane_hash.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;
using Digest = std::array<unsigned char, seal::lane_hash::digest_size>;

Bytes noise(std::size_t size) {
    Bytes bytes(size);
    std::uint32_t state = 0x2545F491;
    for (unsigned char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

Digest digest_of(std::span<const unsigned char> bytes) {
    seal::lane_hash::Context context;
    seal::lane_hash::init(context);
    seal::lane_hash::update(context, bytes);
    return seal::lane_hash::finish(context);
}

// Fed in pieces of `piece` bytes, with an empty piece between them.
Digest digest_in_pieces(std::span<const unsigned char> bytes, std::size_t piece) {
    seal::lane_hash::Context context;
    seal::lane_hash::init(context);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        seal::lane_hash::update(context, bytes.subspan(at, std::min(piece, bytes.size() - at)));
        seal::lane_hash::update(context, {});
    }
    return seal::lane_hash::finish(context);
}

TEST(LaneHash, AnySplitGivesTheDigestOfTheWhole) {
    const Bytes bytes = noise(300);
    const Digest whole = digest_of(bytes);
    // The stripe buffer's edges, from both sides.
    for (const std::size_t piece : {1, 7, 8, 31, 32, 33, 63, 64, 65, 299}) {
        EXPECT_EQ(digest_in_pieces(bytes, piece), whole) << "pieces of " << piece;
    }
    // Two pieces, cut at every position: a buffered head of any length.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        seal::lane_hash::Context context;
        seal::lane_hash::init(context);
        seal::lane_hash::update(context, std::span(bytes).first(cut));
        seal::lane_hash::update(context, std::span(bytes).subspan(cut));
        EXPECT_EQ(seal::lane_hash::finish(context), whole) << "cut at " << cut;
    }
}

TEST(LaneHash, OneChangedByteAnywhereChangesIt) {
    Bytes bytes = noise(4096 + 13);  // a partial last stripe too
    std::set<Digest> seen{digest_of(bytes)};
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (const unsigned char flip : {0x01, 0x80, 0xff}) {
            bytes[at] ^= flip;
            // Each change its own digest: none collides with the original or
            // with another change.
            EXPECT_TRUE(seen.insert(digest_of(bytes)).second) << "byte " << at << " ^ " << int{flip};
            bytes[at] ^= flip;
        }
    }
}

TEST(LaneHash, TrailingZeroBytesAndLengthCount) {
    // Zero bytes alone, of every length across a few stripes, and the same
    // behind a head that ends in one: no two alike.
    std::set<Digest> seen;
    for (const Bytes& head : {Bytes{}, Bytes{'a', 'b', 0}, noise(40)}) {
        for (std::size_t zeros = 0; zeros <= 100; ++zeros) {
            Bytes bytes = head;
            bytes.resize(head.size() + zeros, 0);
            EXPECT_TRUE(seen.insert(digest_of(bytes)).second) << head.size() << " + " << zeros << " zeros";
        }
    }
    // The padding byte itself, written out, is not the padding.
    const Bytes padded_by_hand{'a', 0x80};
    EXPECT_NE(digest_of(padded_by_hand), digest_of(std::span(padded_by_hand).first(1)));
}

TEST(LaneHash, OrderCounts) {
    const Bytes bytes = noise(256);
    const Digest original = digest_of(bytes);
    struct Case {
        const char* what;
        std::size_t first, second, size;
    };
    const Case cases[] = {
        {"two words of one lane swapped", 0, 32, 8},
        {"two words of neighbouring lanes swapped", 0, 8, 8},
        {"two stripes swapped", 64, 96, 32},
    };
    for (const Case& c : cases) {
        Bytes swapped = bytes;
        std::swap_ranges(swapped.begin() + static_cast<std::ptrdiff_t>(c.first),
                         swapped.begin() + static_cast<std::ptrdiff_t>(c.first + c.size),
                         swapped.begin() + static_cast<std::ptrdiff_t>(c.second));
        EXPECT_NE(digest_of(swapped), original) << c.what;
    }
}

// Fixes the format: the build machine's sealing tool and the program it
// seals, cross-built for another processor, must compute this same digest,
// whatever their byte order (the words are read little-endian). Checked,
// when pinned, against a separate model written from lane_hash.h's words.
TEST(LaneHash, TheFormatIsFixed) {
    Bytes bytes(77);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
    const Digest expected = {0xe5, 0x87, 0x40, 0x49, 0x2c, 0xe4, 0x87, 0xbe, 0x5e, 0xd2, 0xa6,
                             0xb1, 0xbe, 0xf6, 0x34, 0x90, 0x4d, 0xe9, 0x17, 0xd8, 0xf1, 0x6b,
                             0x7a, 0xb4, 0x73, 0x38, 0x7a, 0xe6, 0xf0, 0x6b, 0x36, 0xce};
    EXPECT_EQ(digest_of(bytes), expected);
}

}  // namespace
