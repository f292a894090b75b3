// The check of the running program on Windows: the ranges the seal names,
// read where the loader mapped this image, with the base relocations the
// loader applied taken back out, so that the bytes hashed are the file's.
#include "seal/seal_check.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "seal/pe_seal.h"
#include "seal/seal_format.h"
#include "seal/lane_hash.h"

// The linker's name for the start of the image that holds this code (the
// program, or a library the check is linked into): its DOS header, then
// the rest of the headers. Declared without a size, since the headers
// reach past the DOS header.
extern "C" const unsigned char __ImageBase[];

namespace seal {
namespace {

// The build tool fills in the digest, the address and the ranges in the
// file; volatile keeps the compiler from folding the unsealed contents into
// the code as constants. The section's name is pe_record_section.
[[gnu::used, gnu::section(".tnseal")]] const volatile SealRecord executable_seal = unsealed_record();

constexpr std::uint32_t page_size = 4096;

struct Image {
    const unsigned char* base = nullptr;
    std::uint32_t size = 0;
    const IMAGE_SECTION_HEADER* sections = nullptr;
    unsigned section_count = 0;
    std::span<const unsigned char> relocations;
};

// The headers of this image as the loader mapped them.
bool read_image(Image& image) {
    image.base = __ImageBase;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image.base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
    image.size = nt->OptionalHeader.SizeOfImage;
    image.sections = IMAGE_FIRST_SECTION(nt);
    image.section_count = nt->FileHeader.NumberOfSections;
    const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
    if (nt->OptionalHeader.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_BASERELOC && table.Size > 0) {
        if (table.VirtualAddress > image.size || table.Size > image.size - table.VirtualAddress) return false;
        image.relocations = std::span<const unsigned char>(image.base + table.VirtualAddress, table.Size);
    }
    return true;
}

// Whether the loader mapped all of [rva, rva + size) from a section it
// keeps read-only.
bool mapped_read_only(const Image& image, std::uint64_t rva, std::uint64_t size) {
    for (unsigned i = 0; i < image.section_count; ++i) {
        const IMAGE_SECTION_HEADER& section = image.sections[i];
        if ((section.Characteristics & IMAGE_SCN_MEM_WRITE) != 0) continue;
        if (rva >= section.VirtualAddress && rva - section.VirtualAddress <= section.Misc.VirtualSize &&
            size <= section.Misc.VirtualSize - (rva - section.VirtualAddress)) {
            return true;
        }
    }
    return false;
}

// The field a relocation rewrote, as the file holds it: the loader added
// `distance`, which is taken away again; only the bytes of the field that
// fall within [from, from + length) are put into `piece` (the check has
// made sure that such a field lies within a covered range).
void take_back(const Image& image, const PeRelocation& relocation, std::uint64_t distance, std::uint64_t from,
               unsigned char* piece, std::size_t length) {
    const std::size_t size = relocated_size(relocation.type);
    if (size == 0 || relocation.rva >= from + length || relocation.rva + size <= from) return;
    std::uint64_t value = 0;
    std::memcpy(&value, image.base + relocation.rva, size);  // the image is little-endian
    value -= distance;
    unsigned char linked[8];
    std::memcpy(linked, &value, sizeof linked);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint64_t at = relocation.rva + i;
        if (at >= from && at - from < length) piece[at - from] = linked[i];
    }
}

// Hashes [rva, rva + size) a page at a time, each page with the fields
// that the blocks of it and of the page before it relocated taken back.
void hash_as_linked(lane_hash::Context& context, const Image& image, std::uint64_t rva, std::uint64_t size,
                    std::uint64_t distance) {
    unsigned char piece[page_size];
    for (std::uint64_t done = 0; done < size;) {
        const std::uint64_t from = rva + done;
        const std::size_t length = static_cast<std::size_t>(size - done < page_size ? size - done : page_size);
        std::memcpy(piece, image.base + from, length);
        if (distance != 0) {
            const std::span<const unsigned char> table = image.relocations;
            for (std::size_t block = 0; block + 8 <= table.size();) {
                std::uint32_t page;
                std::uint32_t block_size;
                std::memcpy(&page, table.data() + block, 4);
                std::memcpy(&block_size, table.data() + block + 4, 4);
                if (block_size < 8 || block_size > table.size() - block) break;  // found before hashing
                if (page < from + length && from < std::uint64_t{page} + page_size + 8) {
                    PeRelocationWalk walk{table.subspan(block, block_size)};
                    PeRelocation relocation{};
                    while (next_relocation(walk, relocation) == WalkStep::entry) {
                        take_back(image, relocation, distance, from, piece, length);
                    }
                }
                block += block_size;
            }
        }
        lane_hash::update(context, std::span<const unsigned char>(piece, length));
        done += length;
    }
}

}  // namespace

Verdict check_running_image() {
    const SealRecord record = stored_record(executable_seal);

    // An unsealed build has no ranges.
    const std::uint64_t count = native_number(record.count);
    if (count == 0 || count > max_ranges) return Verdict::changed;
    Image image;
    if (!read_image(image)) return Verdict::changed;
    // Where the loader put the record, against where the link put it: the
    // distance it moved the whole image, and the image's base as linked.
    const auto record_at = reinterpret_cast<std::uintptr_t>(&executable_seal);
    const std::uint64_t record_rva = record_at - reinterpret_cast<std::uintptr_t>(image.base);
    const std::uint64_t distance = record_at - native_number(record.address);
    const std::uint64_t linked_base = native_number(record.address) - record_rva;

    Range ranges[max_ranges];
    for (std::uint64_t i = 0; i < count; ++i) {
        ranges[i] = {native_number(record.ranges[i][0]), native_number(record.ranges[i][1])};
        if (!mapped_read_only(image, ranges[i].address - linked_base, ranges[i].size)) return Verdict::changed;
    }
    const std::span<const Range> covered(ranges, static_cast<std::size_t>(count));

    // Every relocation the seal's digest names must be one it can take back.
    const Range record_range[] = {{native_number(record.address), sizeof(SealRecord)}};
    PeRelocationWalk walk{image.relocations};
    PeRelocation relocation{};
    for (WalkStep step; (step = next_relocation(walk, relocation)) != WalkStep::end;) {
        if (step == WalkStep::malformed) return Verdict::changed;
        const std::size_t size = relocated_size(relocation.type);
        const std::uint64_t address = linked_base + relocation.rva;
        const std::uint64_t touched = size == 0 ? 1 : size;
        if (cover_of(record_range, address, touched) != Cover::outside) return Verdict::changed;
        const Cover cover = cover_of(covered, address, touched);
        if (cover == Cover::straddles || (cover == Cover::inside && size == 0)) return Verdict::changed;
    }

    lane_hash::Context context;
    start_digest(context, record);
    for (const Range& range : covered) {
        hash_as_linked(context, image, range.address - linked_base, range.size, distance);
    }
    walk = PeRelocationWalk{image.relocations};
    while (next_relocation(walk, relocation) == WalkStep::entry) {
        const std::size_t size = relocated_size(relocation.type);
        if (cover_of(covered, linked_base + relocation.rva, size == 0 ? 1 : size) == Cover::inside) {
            add_relocation(context, relocation);
        }
    }
    return digest_matches(context, record) ? Verdict::intact : Verdict::changed;
}

}  // namespace seal
