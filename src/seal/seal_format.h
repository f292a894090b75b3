// Layout of the seal that the build writes into the executable: a marker
// found nowhere else in the file, then the digest field. The digest is the
// SHA-256 of the whole file read with the digest field as zeros.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace seal {

inline constexpr std::size_t marker_size = 16;
inline constexpr std::size_t digest_size = 32;

struct SealRecord {
    unsigned char marker[marker_size];
    unsigned char digest[digest_size];
};

using Digest = std::array<unsigned char, digest_size>;

// Chosen at random; the seal tool refuses a file where it is not unique.
inline constexpr std::array<unsigned char, marker_size> marker = {
    0x16, 0xa4, 0x34, 0xa2, 0x69, 0xbb, 0x20, 0xd2, 0x06, 0xc0, 0xe9, 0x19, 0x3f, 0xc1, 0x45, 0xd4};

constexpr SealRecord unsealed_record() {
    SealRecord record{};
    for (std::size_t i = 0; i < marker_size; ++i) record.marker[i] = marker[i];
    return record;
}

// Offset of the record in `file`; none unless the marker occurs exactly once.
std::optional<std::size_t> find_record(std::span<const unsigned char> file,
                                       std::span<const unsigned char, marker_size> marker);
// The digest of `file` with the digest field at `record_offset` read as zeros.
Digest file_digest(std::span<const unsigned char> file, std::size_t record_offset);

}  // namespace seal
