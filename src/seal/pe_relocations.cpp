// The base relocation table as the sealing tool reads it in the file and
// the running check reads it where the loader mapped it: the same walk on
// both sides, so both hash the same relocations.
#include "seal/pe_seal.h"

namespace seal {
namespace {

// Each byte is widened before its shift, since a byte of 0x80 or more moved up by 24 would not fit
// a signed int. The caller makes sure that four bytes are there.
std::uint32_t little_32(std::span<const unsigned char> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

// The walk keeps positions only, so the block header is read and checked again on each call. An
// empty table gives end at once.
WalkStep next_relocation(PeRelocationWalk& walk, PeRelocation& relocation) {
    const std::span<const unsigned char> table = walk.table;
    for (;;) {
        if (walk.block + 8 > table.size()) {
            // A table ends with its last block; a piece of a header is damage.
            return walk.block == table.size() ? WalkStep::end : WalkStep::malformed;
        }
        const std::uint32_t page = little_32(table, walk.block);
        const std::uint32_t block_size = little_32(table, walk.block + 4);
        // A size below 8 could leave the walk standing on the same block for ever. The last test
        // keeps walk.block from passing the table's end.
        if (block_size < 8 || block_size % 2 != 0 || block_size > table.size() - walk.block) {
            return WalkStep::malformed;
        }
        // With a block size of 12, entries lie at 8 and 10; at 12 the walk moves on.
        if (walk.next + 2 > block_size) {
            walk.block += block_size;
            walk.next = 8;
            continue;
        }
        const unsigned entry = static_cast<unsigned>(table[walk.block + walk.next]) |
                               static_cast<unsigned>(table[walk.block + walk.next + 1]) << 8;
        walk.next += 2;
        if (entry >> 12 == pe_relocation_padding) continue;
        // The top four bits are the type, the low twelve the offset in the page: entry 0xA010 on
        // page 0x1000 gives type 10 at 0x1010.
        relocation = {page + (entry & 0xfff), entry >> 12};
        return WalkStep::entry;
    }
}

std::size_t relocated_size(unsigned type) {
    if (type == pe_relocation_dir64) return 8;
    if (type == pe_relocation_highlow) return 4;
    return 0;
}

// The first range touched decides. For a range of 0x100 bytes at 0x1000, 4 bytes at 0x10FC are
// inside, while 8 bytes there end at 0x1104 and straddle. `size` must be at least 1.
Cover cover_of(std::span<const Range> ranges, std::uint64_t address, std::uint64_t size) {
    for (const Range& range : ranges) {
        const bool starts_within = address >= range.address && address - range.address < range.size;
        const bool ends_within = address + size > range.address && address + size - range.address <= range.size;
        if (starts_within && ends_within) return Cover::inside;
        if (starts_within || ends_within || (address < range.address && address + size > range.address + range.size)) {
            return Cover::straddles;
        }
    }
    return Cover::outside;
}

void add_relocation(lane_hash::Context& context, const PeRelocation& relocation) {
    // A fixed eight-byte form, low byte first, so the digest does not depend on the machine's byte
    // order or struct layout.
    const unsigned char bytes[8] = {static_cast<unsigned char>(relocation.rva),
                                    static_cast<unsigned char>(relocation.rva >> 8),
                                    static_cast<unsigned char>(relocation.rva >> 16),
                                    static_cast<unsigned char>(relocation.rva >> 24),
                                    static_cast<unsigned char>(relocation.type),
                                    0,
                                    0,
                                    0};
    lane_hash::update(context, bytes);
}

}  // namespace seal
