// Layout of the seal that the build writes into the executable: a marker
// found nowhere else in the file, then the digest field.
//
// The digest covers what the loader maps, as the program headers give it:
// the ELF header, the program header table and the file bytes of every
// loadable segment, read with the digest field as zeros and with the three
// header fields that locate the section table as zeros. Stripping symbols,
// debug data, comments or adding a debug link changes only sections the
// loader never maps and those three fields, so a stripped program keeps its
// seal while a changed byte of code or text breaks it.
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
// The digest of the loaded parts of the ELF file `file` whose record lies at
// `record_offset`. None when `file` is no ELF file whose headers and
// segments lie within it, or when the record lies outside the loaded
// segments (where no change of it would matter to the seal).
std::optional<Digest> loaded_digest(std::span<const unsigned char> file, std::size_t record_offset);

}  // namespace seal
