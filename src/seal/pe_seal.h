// The seal of a PE image (a Windows program or library): the same record
// as an ELF file's (seal_format.h), in a section of its own, over the
// image's code and read-only data.
//
// The covered ranges are the sections the loader maps read-only from the
// file (code, initialized read-only data), each as far as the file holds
// its bytes; left out are the record's section, writable data (the import
// table the loader fills in among it) and the discardable sections (the
// base relocations, debug data). Addresses are as linked: the image base
// of the file plus the section's offset in the image.
//
// A loader that places the image elsewhere than its base rewrites every
// pointer the base relocation table names, adding the distance. So the
// digest is taken over the covered bytes as linked (the running check
// subtracts the distance again where the table says it was added) and,
// after them, over each relocation that falls within a range, in the
// table's order: a relocation added, dropped or moved changes it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "seal/seal_format.h"
#include "seal/lane_hash.h"

namespace seal {

// A PE section name holds at most 8 bytes.
inline constexpr const char* pe_record_section = ".tnseal";

// The base relocation kinds the seal knows: padding, a 32-bit and a 64-bit
// address.
inline constexpr unsigned pe_relocation_padding = 0;
inline constexpr unsigned pe_relocation_highlow = 3;
inline constexpr unsigned pe_relocation_dir64 = 10;

struct PeRelocation {
    std::uint32_t rva;  // offset in the image of the field rewritten
    unsigned type;
};

// A walk through a base relocation table (blocks of a page each), its
// padding entries skipped.
struct PeRelocationWalk {
    std::span<const unsigned char> table;
    std::size_t block = 0;  // where the current block starts
    std::size_t next = 8;   // where its next entry lies
};
enum class WalkStep { entry, end, malformed };
WalkStep next_relocation(PeRelocationWalk& walk, PeRelocation& relocation);

// The bytes a relocation of `type` rewrites; 0 for a kind the seal does
// not know.
std::size_t relocated_size(unsigned type);

// Where `size` bytes at `address` lie against the ranges.
enum class Cover { outside, inside, straddles };
Cover cover_of(std::span<const Range> ranges, std::uint64_t address, std::uint64_t size);

// The digest's part for one relocation within a range, after the ranges'
// bytes.
void add_relocation(lane_hash::Context& context, const PeRelocation& relocation);

// Plans the seal of the PE file `file` (PE32 or PE32+): none when it is no
// well-formed PE file, has no record section holding the marker, has more
// than max_ranges ranges, or a relocation within a range that the seal
// does not know or that crosses a range's edge.
std::optional<SealPlan> plan_pe_seal(std::span<const unsigned char> file);

}  // namespace seal
