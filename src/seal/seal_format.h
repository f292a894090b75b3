// Layout of the seal that the build writes into the executable, and the
// digest it holds.
//
// The digest covers the program's code and constant data (its text) as
// the loader maps them: every allocated, read-only section of program bits
// except the interpreter's name and the unwinding tables, located by
// address. What the usual
// post-link steps rewrite lies outside it: the ELF and program headers, the
// notes (a build-id rewrite), the dynamic-linking tables and the
// interpreter's name (a relocation of the dynamic section, a new run path
// or loader), writable data (relocated at load time anyway) and everything
// the loader never maps (symbols, debug data, the section table). A changed
// byte of code or text changes it.
//
// The record names those address ranges and its own address, so the
// running program finds both without reading its file: the ranges' bytes
// are where the loader put them, shifted by the distance between the
// record's recorded and actual addresses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "seal/lane_hash.h"

namespace seal {

inline constexpr std::size_t marker_size = 16;
inline constexpr std::size_t digest_size = 32;
static_assert(lane_hash::digest_size == digest_size, "the record holds one digest");
inline constexpr std::size_t max_ranges = 8;
// The section the program keeps its record in.
inline constexpr const char* record_section = ".tarnoval_seal";

// Every number is 8 bytes in the target's byte order, so the record has
// one layout for every ELF class and the build machine writes it as bytes.
struct SealRecord {
    unsigned char marker[marker_size];
    unsigned char digest[digest_size];
    unsigned char address[8];                // the record's own address, as linked
    unsigned char count[8];                  // ranges in use
    unsigned char ranges[max_ranges][2][8];  // start address and size of each
};

// A number of the record as the running program reads it: the target's
// byte order is its own.
inline std::uint64_t native_number(const unsigned char (&field)[8]) {
    std::uint64_t value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

using Digest = std::array<unsigned char, digest_size>;

struct Range {
    std::uint64_t address;
    std::uint64_t size;
};

// Chosen at random; it tells a sealable record from other bytes.
inline constexpr std::array<unsigned char, marker_size> marker = {0x16, 0xa4, 0x34, 0xa2, 0x69, 0xbb, 0x20, 0xd2,
                                                                  0x06, 0xc0, 0xe9, 0x19, 0x3f, 0xc1, 0x45, 0xd4};

constexpr SealRecord unsealed_record() {
    SealRecord record{};
    for (std::size_t i = 0; i < marker_size; ++i) record.marker[i] = marker[i];
    return record;
}

// What the sealing tool writes: where the record lies in the file and
// what goes into it.
struct SealPlan {
    std::size_t record_offset;
    SealRecord record;  // marker, digest, address and ranges filled in
};

// Plans the seal of the ELF file `file` (any class, either byte order)
// from its section table: none when the file is no well-formed ELF file,
// has no record section holding the marker, or has more than max_ranges
// ranges to cover.
std::optional<SealPlan> plan_seal(std::span<const unsigned char> file);

// Starts the digest: the record's address, count and ranges as stored,
// ahead of the ranges' bytes, so that a changed table changes it too.
void start_digest(lane_hash::Context& context, const SealRecord& record);
// Finishes the digest and compares it with the record's, every byte.
bool digest_matches(lane_hash::Context& context, const SealRecord& record);
// The running program's record as the build tool wrote it, read byte by
// byte through the volatile object.
SealRecord stored_record(const volatile SealRecord& stored);

}  // namespace seal
