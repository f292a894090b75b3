#include "seal/lane_hash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace seal::lane_hash {
namespace {

// Odd, so that multiplying by them is one-to-one; dense in both halves.
constexpr std::uint64_t multiplier_a = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t multiplier_b = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t multiplier_c = 0x165667B19E3779F9ULL;

std::uint64_t word_at(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// One-to-one in the word for a given lane, and in the lane for a given
// word: a difference in either survives every later step.
std::uint64_t take_word(std::uint64_t lane, std::uint64_t word) {
    return std::rotl(lane + word * multiplier_b, 31) * multiplier_a;
}

void take_stripes(Context& context, const unsigned char* bytes, std::size_t count) {
    std::uint64_t a = context.lane[0], b = context.lane[1], c = context.lane[2], d = context.lane[3];
    for (std::size_t i = 0; i < count; ++i, bytes += stripe_size) {
        a = take_word(a, word_at(bytes));
        b = take_word(b, word_at(bytes + 8));
        c = take_word(c, word_at(bytes + 16));
        d = take_word(d, word_at(bytes + 24));
    }
    context.lane[0] = a;
    context.lane[1] = b;
    context.lane[2] = c;
    context.lane[3] = d;
}

// One-to-one, and every input bit reaches every output bit.
std::uint64_t spread(std::uint64_t x) {
    x ^= x >> 33;
    x *= multiplier_b;
    x ^= x >> 29;
    x *= multiplier_c;
    x ^= x >> 32;
    return x;
}

}  // namespace

void init(Context& context) {
    context = Context{};
    for (std::size_t i = 0; i < lanes; ++i) context.lane[i] = multiplier_a * (i + 1);
}

void update(Context& context, std::span<const unsigned char> bytes) {
    // An empty span may have no data pointer, which memcpy must not get.
    if (bytes.empty()) return;
    context.length += bytes.size();
    const unsigned char* next = bytes.data();
    std::size_t left = bytes.size();
    if (context.used > 0) {
        const std::size_t taken = std::min(left, stripe_size - context.used);
        std::memcpy(context.stripe + context.used, next, taken);
        context.used += taken;
        next += taken;
        left -= taken;
        if (context.used < stripe_size) return;
        take_stripes(context, context.stripe, 1);
        context.used = 0;
    }
    const std::size_t whole = left / stripe_size;
    take_stripes(context, next, whole);
    next += whole * stripe_size;
    left -= whole * stripe_size;
    std::memcpy(context.stripe, next, left);
    context.used = left;
}

std::array<unsigned char, digest_size> finish(Context& context) {
    // The last stripe padded with 0x80 and zeros, and the length folded into
    // every lane: inputs that differ only in trailing zero bytes differ.
    std::memset(context.stripe + context.used, 0, stripe_size - context.used);
    context.stripe[context.used] = 0x80;
    take_stripes(context, context.stripe, 1);
    std::array<unsigned char, digest_size> digest{};
    for (std::size_t i = 0; i < lanes; ++i) {
        const std::uint64_t value = spread(context.lane[i] + context.length * multiplier_c);
        for (std::size_t byte = 0; byte < 8; ++byte)
            digest[8 * i + byte] = static_cast<unsigned char>(value >> (8 * byte));
    }
    return digest;
}

}  // namespace seal::lane_hash
