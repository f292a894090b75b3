/*
 * Hashes a byte stream into 64 bits, with the same result however the bytes are cut into pieces. A
 * digest is started with a seed, fed any number of times and then read: whole 32-byte stripes go
 * into the four lanes, and the remainder waits in pending until later bytes complete it. Reading
 * changes nothing, so more bytes may be added afterwards. Two digests can be compared only when
 * both started from the same seed.
 */
#include "file_pair/copy_digest.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include <sys/random.h>

namespace file_pair {
namespace {

constexpr std::uint64_t prime_1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t prime_2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t prime_3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t prime_4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t prime_5 = 0x27D4EB2F165667C5ULL;

// bits must lie between 1 and 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t rotate_left(std::uint64_t value, int bits) { return value << bits | value >> (64 - bits); }

// Copied with memcpy because the bytes may start at any address; the word takes the machine's own
// byte order.
std::uint64_t word_at(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t mix(std::uint64_t lane, std::uint64_t word) { return rotate_left(lane + word * prime_2, 31) * prime_1; }

std::uint64_t merge(std::uint64_t value, std::uint64_t lane) { return (value ^ mix(0, lane)) * prime_1 + prime_4; }

void add_stripe(CopyDigest& digest, const unsigned char* stripe) {
    for (std::size_t lane = 0; lane < 4; ++lane)
        digest.lanes[lane] = mix(digest.lanes[lane], word_at(stripe + 8 * lane));
}

}  // namespace

CopyDigest start_digest(std::uint64_t seed) {
    CopyDigest digest;
    digest.seed = seed;
    digest.lanes[0] = seed + prime_1 + prime_2;
    digest.lanes[1] = seed + prime_2;
    digest.lanes[2] = seed;
    digest.lanes[3] = seed - prime_1;
    return digest;
}

CopyDigest start_digest() {
    std::uint64_t seed = 0;
    // Without blocking, the call can fail while the random source is not yet ready; the clock then
    // gives the seed, in nanoseconds.
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        seed = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000ULL + static_cast<std::uint64_t>(now.tv_nsec);
    }
    return start_digest(seed);
}

void add_to_digest(CopyDigest& digest, std::span<const unsigned char> bytes) {
    digest.length += bytes.size();
    std::size_t at = 0;
    if (digest.pending_size > 0) {
        // With 20 bytes pending and 50 added, 12 complete the stripe, 32 go straight from the
        // input and the last 6 become pending.
        const std::size_t taken = std::min(bytes.size(), sizeof digest.pending - digest.pending_size);
        std::memcpy(digest.pending + digest.pending_size, bytes.data(), taken);
        digest.pending_size += taken;
        at = taken;
        if (digest.pending_size < sizeof digest.pending) return;
        add_stripe(digest, digest.pending);
        digest.pending_size = 0;
    }
    for (; bytes.size() - at >= 32; at += 32) add_stripe(digest, bytes.data() + at);
    digest.pending_size = bytes.size() - at;
    std::memcpy(digest.pending, bytes.data() + at, digest.pending_size);
}

std::uint64_t digest_value(const CopyDigest& digest) {
    const std::uint64_t* lanes = digest.lanes;
    std::uint64_t value;
    // Below 32 bytes no stripe has reached the lanes, so the seed enters directly.
    if (digest.length >= 32) {
        value = rotate_left(lanes[0], 1) + rotate_left(lanes[1], 7) + rotate_left(lanes[2], 12) +
                rotate_left(lanes[3], 18);
        for (int lane = 0; lane < 4; ++lane) value = merge(value, lanes[lane]);
    } else {
        value = digest.seed + prime_5;
    }
    value += digest.length;
    const unsigned char* rest = digest.pending;
    std::size_t left = digest.pending_size;
    for (; left >= 8; rest += 8, left -= 8) value = rotate_left(value ^ mix(0, word_at(rest)), 27) * prime_1 + prime_4;
    for (; left > 0; ++rest, --left) value = rotate_left(value ^ (*rest * prime_5), 11) * prime_1;
    value ^= value >> 33;
    value *= prime_2;
    value ^= value >> 29;
    value *= prime_3;
    value ^= value >> 32;
    return value;
}

}  // namespace file_pair
