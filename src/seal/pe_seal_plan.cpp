// The seal's plan for a PE file, read from its headers and section table.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "seal/pe_seal.h"

namespace seal {
namespace {

// Bits of a section header's flags field; covered() wants one of the first two and neither of the
// last two.
constexpr std::uint32_t scn_code = 0x20;
constexpr std::uint32_t scn_initialized_data = 0x40;
constexpr std::uint32_t scn_discardable = 0x02000000;
constexpr std::uint32_t scn_write = 0x80000000;
constexpr std::size_t section_header_size = 40;
constexpr std::size_t base_relocation_directory = 5;

// Subtracts only after the first comparison has held, so neither a wrapped sum nor a negative rest
// can pass: offset 90 with size 20 fails in a file of 100 bytes.
bool fits(std::uint64_t offset, std::uint64_t size, std::size_t file_size) {
    return offset <= file_size && size <= file_size - offset;
}

// Starts from the highest byte, so the bytes 34 12 give 0x1234. Callers check the bounds first and
// ask for at most 8 bytes.
std::uint64_t little(std::span<const unsigned char> file, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i > 0; --i) value = value << 8 | file[at + i - 1];
    return value;
}

struct PeSection {
    // Points into the file's bytes, which must outlive the section list.
    std::string_view name;
    std::uint32_t address;  // offset in the image
    std::uint32_t mapped;   // bytes the loader maps from the file
    std::uint32_t raw_offset;
    std::uint32_t flags;
};

struct PeFile {
    std::uint64_t image_base;
    // Both stay 0 when the file names no relocation table.
    std::uint32_t relocations_at, relocations_size;
    std::vector<PeSection> sections;
};

// Each header is checked to lie in the file before its fields are read, and each one gives the
// position of the next, so the order of the steps matters.
std::optional<PeFile> read_pe(std::span<const unsigned char> file) {
    if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
    const std::uint64_t pe_at = little(file, 0x3c, 4);
    // The 24 bytes are the four-byte signature and the 20-byte COFF header after it.
    if (!fits(pe_at, 24, file.size()) || std::memcmp(file.data() + pe_at, "PE\0\0", 4) != 0) return std::nullopt;
    const std::size_t coff = static_cast<std::size_t>(pe_at) + 4;
    const std::uint64_t section_count = little(file, coff + 2, 2);
    const std::uint64_t optional_size = little(file, coff + 16, 2);
    const std::size_t optional = coff + 20;
    if (optional_size < 2 || !fits(optional, optional_size, file.size())) return std::nullopt;
    const std::uint64_t magic = little(file, optional, 2);
    if (magic != 0x10b && magic != 0x20b) return std::nullopt;
    const bool plus = magic == 0x20b;
    // Where the data directories start in the optional header; the four bytes just before them
    // hold their count. The two formats differ because PE32+ has wider address fields.
    const std::size_t directories_at = plus ? 112 : 96;
    if (optional_size < directories_at) return std::nullopt;
    PeFile pe{plus ? little(file, optional + 24, 8) : little(file, optional + 28, 4), 0, 0, {}};
    const std::uint64_t directory_count = little(file, optional + directories_at - 4, 4);
    const std::size_t relocation_entry = directories_at + base_relocation_directory * 8;
    // The entry must be both counted and within the optional header's stated size: for PE32+ it
    // starts at 112 + 40 = 152, so that size must be at least 160.
    if (directory_count > base_relocation_directory && relocation_entry + 8 <= optional_size) {
        pe.relocations_at = static_cast<std::uint32_t>(little(file, optional + relocation_entry, 4));
        pe.relocations_size = static_cast<std::uint32_t>(little(file, optional + relocation_entry + 4, 4));
    }
    const std::size_t table = optional + static_cast<std::size_t>(optional_size);
    if (section_count == 0 || !fits(table, section_count * section_header_size, file.size())) return std::nullopt;
    for (std::size_t i = 0; i < section_count; ++i) {
        const std::size_t at = table + i * section_header_size;
        // A name of the full eight bytes has no terminator; find then returns npos and substr
        // keeps all eight.
        const std::string_view padded(reinterpret_cast<const char*>(file.data() + at), 8);
        const std::uint32_t virtual_size = static_cast<std::uint32_t>(little(file, at + 8, 4));
        const std::uint32_t raw_size = static_cast<std::uint32_t>(little(file, at + 16, 4));
        // The smaller size leaves out file padding (virtual 0x1234, raw 0x1400 gives 0x1234) as
        // well as the zero-filled tail that the file does not hold (virtual 0x3000, raw 0x200
        // gives 0x200). A virtual size of 0 means the raw size counts.
        const PeSection section{padded.substr(0, padded.find('\0')),
                                static_cast<std::uint32_t>(little(file, at + 12, 4)),
                                virtual_size == 0 ? raw_size : std::min(virtual_size, raw_size),
                                static_cast<std::uint32_t>(little(file, at + 20, 4)),
                                static_cast<std::uint32_t>(little(file, at + 36, 4))};
        // Applies to sections outside the seal too; the marker comparison and the later subspan
        // calls rely on it and check no bounds themselves.
        if (!fits(section.raw_offset, section.mapped, file.size())) return std::nullopt;
        pe.sections.push_back(section);
    }
    // Ranges are recorded and hashed in this order, whatever the order of the section headers.
    std::sort(pe.sections.begin(), pe.sections.end(),
              [](const PeSection& a, const PeSection& b) { return a.address < b.address; });
    return pe;
}

bool covered(const PeSection& section) {
    return (section.flags & (scn_code | scn_initialized_data)) != 0 &&
           (section.flags & (scn_write | scn_discardable)) == 0 && section.name != pe_record_section &&
           section.mapped > 0;
}

// The file bytes the loader maps at [address, address + size) of the image.
std::optional<std::span<const unsigned char>> mapped_bytes(std::span<const unsigned char> file, const PeFile& pe,
                                                           std::uint64_t address, std::uint64_t size) {
    for (const PeSection& section : pe.sections) {
        // The address is compared before it is subtracted, and the size against what remains, so
        // nothing wraps. Bytes that run on into another section are not found.
        if (address >= section.address && address - section.address <= section.mapped &&
            size <= section.mapped - (address - section.address)) {
            return file.subspan(static_cast<std::size_t>(section.raw_offset + (address - section.address)),
                                static_cast<std::size_t>(size));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<SealPlan> plan_pe_seal(std::span<const unsigned char> file) {
    const std::optional<PeFile> pe = read_pe(file);
    if (!pe) return std::nullopt;

    const PeSection* record = nullptr;
    for (const PeSection& section : pe->sections) {
        if (section.name == pe_record_section) record = &section;
    }
    // Room for the whole record also makes the marker comparison below stay within the section.
    if (record == nullptr || record->mapped < sizeof(SealRecord)) return std::nullopt;
    if (std::memcmp(file.data() + record->raw_offset, marker.data(), marker_size) != 0) return std::nullopt;

    std::vector<Range> ranges;
    // Runs parallel to `ranges`: offsets[i] is where the bytes of ranges[i] lie in the file.
    std::vector<std::size_t> offsets;
    for (const PeSection& section : pe->sections) {
        if (!covered(section)) continue;
        ranges.push_back({pe->image_base + section.address, section.mapped});
        offsets.push_back(section.raw_offset);
    }
    // The upper limit keeps the loop that fills the record's ranges within its array.
    if (ranges.empty() || ranges.size() > max_ranges) return std::nullopt;

    std::span<const unsigned char> relocations;
    // The directory gives an offset in the image, so the table is looked up through the sections,
    // discardable ones included. Without a table the span stays empty and the walk ends at once.
    if (pe->relocations_size > 0) {
        const auto table = mapped_bytes(file, *pe, pe->relocations_at, pe->relocations_size);
        if (!table) return std::nullopt;
        relocations = *table;
    }
    const std::uint64_t record_address = pe->image_base + record->address;
    const Range record_range[] = {{record_address, sizeof(SealRecord)}};
    std::vector<PeRelocation> within;
    PeRelocationWalk walk{relocations};
    PeRelocation relocation{};
    for (WalkStep step; (step = next_relocation(walk, relocation)) != WalkStep::end;) {
        if (step == WalkStep::malformed) return std::nullopt;
        const std::size_t size = relocated_size(relocation.type);
        const std::uint64_t address = pe->image_base + relocation.rva;
        // An unknown kind counts as one byte so that it can still be placed: outside the ranges it
        // is ignored, inside one it refuses the plan, as nobody could tell which bytes it
        // rewrites.
        const std::uint64_t touched = size == 0 ? 1 : size;
        // A relocated record could never be read back as written.
        if (cover_of(record_range, address, touched) != Cover::outside) return std::nullopt;
        const Cover cover = cover_of(ranges, address, touched);
        if (cover == Cover::straddles || (cover == Cover::inside && size == 0)) return std::nullopt;
        // Relocations outside the ranges, such as those in writable data, do not enter the digest;
        // the rest keep the table's order.
        if (cover == Cover::inside) within.push_back(relocation);
    }

    SealPlan plan{record->raw_offset, unsealed_record()};
    SealRecord& filled = plan.record;
    // Writes exactly eight bytes, low byte first, whatever the machine's own order.
    const auto put = [](unsigned char* field, std::uint64_t value) {
        for (std::size_t i = 0; i < 8; ++i) field[i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(filled.address, record_address);
    put(filled.count, ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        put(filled.ranges[i][0], ranges[i].address);
        put(filled.ranges[i][1], ranges[i].size);
    }
    lane_hash::Context context;
    // Comes after the address, count and ranges are filled in, because it is handed the record;
    // the digest field is written only at the end.
    start_digest(context, filled);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        lane_hash::update(context, file.subspan(offsets[i], static_cast<std::size_t>(ranges[i].size)));
    }
    // Must follow the bytes of all the ranges, since the digest depends on the order in which it
    // is fed.
    for (const PeRelocation& each : within) add_relocation(context, each);
    const Digest digest = lane_hash::finish(context);
    std::memcpy(filled.digest, digest.data(), digest.size());
    return plan;
}

}  // namespace seal
