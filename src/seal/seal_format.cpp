#include "seal/seal_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace seal {
namespace {

// Where the fields of the ELF header, a program header and a section
// header lie, for one ELF class. The seal tool reads files of the target's
// class and byte order, which need not be its own.
struct ElfClass {
    std::size_t header_size, word;
    std::size_t phoff_at, shoff_at, phentsize_at, phnum_at, shentsize_at, shnum_at, shstrndx_at;
    std::size_t phdr_size, p_flags_at, p_offset_at, p_vaddr_at, p_filesz_at;
    std::size_t shdr_size, sh_flags_at, sh_addr_at, sh_offset_at, sh_size_at;
};

constexpr ElfClass elf32 = {52, 4, 28, 32, 42, 44, 46, 48, 50, 32, 24, 4, 8, 16, 40, 8, 12, 16, 20};
constexpr ElfClass elf64 = {64, 8, 32, 40, 54, 56, 58, 60, 62, 56, 4, 8, 16, 32, 64, 8, 16, 24, 32};

constexpr unsigned char elf_magic[4] = {0x7f, 'E', 'L', 'F'};
constexpr std::uint64_t pt_load = 1;
constexpr std::uint64_t pf_w = 2;
constexpr std::uint64_t sht_progbits = 1;
constexpr std::uint64_t sht_nobits = 8;
constexpr std::uint64_t shf_write = 1;
constexpr std::uint64_t shf_alloc = 2;

struct ElfReader {
    std::span<const unsigned char> file;
    bool big_endian;

    // Reads `size` bytes at `at` as an unsigned number; the caller has
    // checked that they lie within the file.
    std::uint64_t number(std::size_t at, std::size_t size) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t index = big_endian ? at + i : at + size - 1 - i;
            value = value << 8 | file[index];
        }
        return value;
    }
};

void put(unsigned char* field, std::uint64_t value, bool big_endian) {
    for (std::size_t i = 0; i < 8; ++i) {
        field[big_endian ? 7 - i : i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

bool fits(std::uint64_t offset, std::uint64_t size, std::size_t file_size) {
    return offset <= file_size && size <= file_size - offset;
}

struct Segment {
    std::uint64_t offset, address, size;
    bool writable;
};

struct Section {
    std::string_view name;
    std::uint64_t type, flags, address, offset, size;
};

// The loadable segment that holds all of [address, address + size) as
// file bytes, if any.
const Segment* holding_segment(std::span<const Segment> segments, std::uint64_t address, std::uint64_t size) {
    for (const Segment& segment : segments) {
        if (address >= segment.address && address - segment.address <= segment.size &&
            size <= segment.size - (address - segment.address)) {
            return &segment;
        }
    }
    return nullptr;
}

// Code and constant data. Left out: the record itself (read-only with some
// compilers), the interpreter's name, which a relocation rewrites, and the
// unwinding tables, which only a thrown exception or a backtrace reads (a
// sixth of the bytes, hashed at every start).
bool covered(const Section& section) {
    if (section.type != sht_progbits || (section.flags & shf_alloc) == 0 || (section.flags & shf_write) != 0) {
        return false;
    }
    constexpr std::string_view left_out_names[] = {record_section, ".interp", ".eh_frame", ".eh_frame_hdr",
                                                   ".gcc_except_table"};
    for (const std::string_view left_out : left_out_names) {
        if (section.name == left_out) return false;
    }
    return true;
}

}  // namespace

void start_digest(lane_hash::Context& context, const SealRecord& record) {
    lane_hash::init(context);
    lane_hash::update(context, record.address);
    lane_hash::update(context, record.count);
    lane_hash::update(context, std::span<const unsigned char>(&record.ranges[0][0][0], sizeof record.ranges));
}

bool digest_matches(lane_hash::Context& context, const SealRecord& record) {
    const Digest digest = lane_hash::finish(context);
    unsigned char difference = 0;
    for (std::size_t i = 0; i < digest_size; ++i) {
        difference |= static_cast<unsigned char>(digest[i] ^ record.digest[i]);
    }
    return difference == 0;
}

SealRecord stored_record(const volatile SealRecord& stored) {
    SealRecord record{};
    const volatile unsigned char* bytes = &stored.marker[0];
    auto* copy = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i) copy[i] = bytes[i];
    return record;
}

namespace {

// The ELF header's class and byte order: how to read the rest.
struct ElfFile {
    const ElfClass* layout;
    ElfReader elf;
};

std::optional<ElfFile> read_elf_header(std::span<const unsigned char> file) {
    if (file.size() < 16 || !std::equal(std::begin(elf_magic), std::end(elf_magic), file.begin())) {
        return std::nullopt;
    }
    const unsigned char elf_class = file[4];
    const unsigned char byte_order = file[5];
    if ((elf_class != 1 && elf_class != 2) || (byte_order != 1 && byte_order != 2)) return std::nullopt;
    const ElfClass& layout = elf_class == 1 ? elf32 : elf64;
    if (file.size() < layout.header_size) return std::nullopt;
    return ElfFile{&layout, ElfReader{file, byte_order == 2}};
}

// The loadable segments, each within the file.
std::optional<std::vector<Segment>> read_segments(const ElfFile& elf_file) {
    const ElfClass& layout = *elf_file.layout;
    const ElfReader& elf = elf_file.elf;
    const std::uint64_t phoff = elf.number(layout.phoff_at, layout.word);
    const std::uint64_t phentsize = elf.number(layout.phentsize_at, 2);
    const std::uint64_t phnum = elf.number(layout.phnum_at, 2);
    if (phentsize < layout.phdr_size || phnum == 0 || !fits(phoff, phentsize * phnum, elf.file.size())) {
        return std::nullopt;
    }
    std::vector<Segment> segments;
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::size_t at = static_cast<std::size_t>(phoff + i * phentsize);
        if (elf.number(at, 4) != pt_load) continue;
        const Segment segment{elf.number(at + layout.p_offset_at, layout.word),
                              elf.number(at + layout.p_vaddr_at, layout.word),
                              elf.number(at + layout.p_filesz_at, layout.word),
                              (elf.number(at + layout.p_flags_at, 4) & pf_w) != 0};
        if (!fits(segment.offset, segment.size, elf.file.size())) return std::nullopt;
        segments.push_back(segment);
    }
    return segments;
}

// The sections the loader maps with bytes from the file, by address.
std::optional<std::vector<Section>> read_mapped_sections(const ElfFile& elf_file) {
    const ElfClass& layout = *elf_file.layout;
    const ElfReader& elf = elf_file.elf;
    const std::span<const unsigned char> file = elf.file;
    const std::uint64_t shoff = elf.number(layout.shoff_at, layout.word);
    const std::uint64_t shentsize = elf.number(layout.shentsize_at, 2);
    const std::uint64_t shnum = elf.number(layout.shnum_at, 2);
    const std::uint64_t shstrndx = elf.number(layout.shstrndx_at, 2);
    if (shentsize < layout.shdr_size || shnum == 0 || shstrndx >= shnum ||
        !fits(shoff, shentsize * shnum, file.size())) {
        return std::nullopt;
    }
    const auto header_at = [&](std::uint64_t index) { return static_cast<std::size_t>(shoff + index * shentsize); };
    const std::uint64_t names_offset = elf.number(header_at(shstrndx) + layout.sh_offset_at, layout.word);
    const std::uint64_t names_size = elf.number(header_at(shstrndx) + layout.sh_size_at, layout.word);
    if (!fits(names_offset, names_size, file.size())) return std::nullopt;
    const std::string_view names(reinterpret_cast<const char*>(file.data() + names_offset),
                                 static_cast<std::size_t>(names_size));

    std::vector<Section> sections;
    for (std::uint64_t i = 1; i < shnum; ++i) {
        const std::size_t at = header_at(i);
        const std::uint64_t name_at = elf.number(at, 4);
        if (name_at >= names.size()) return std::nullopt;
        const std::string_view rest = names.substr(static_cast<std::size_t>(name_at));
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        const Section section{rest.substr(0, end),
                              elf.number(at + 4, 4),
                              elf.number(at + layout.sh_flags_at, layout.word),
                              elf.number(at + layout.sh_addr_at, layout.word),
                              elf.number(at + layout.sh_offset_at, layout.word),
                              elf.number(at + layout.sh_size_at, layout.word)};
        if ((section.flags & shf_alloc) != 0 && section.type != sht_nobits && section.size > 0) {
            sections.push_back(section);
        }
    }
    std::sort(sections.begin(), sections.end(),
              [](const Section& a, const Section& b) { return a.address < b.address; });
    return sections;
}

// Where a section's bytes lie in the file, or none when the loader would
// not map them from there.
std::optional<std::uint64_t> file_offset(std::span<const Segment> segments, const Section& section) {
    const Segment* segment = holding_segment(segments, section.address, section.size);
    if (segment == nullptr || section.offset != segment->offset + (section.address - segment->address)) {
        return std::nullopt;
    }
    return section.offset;
}

// The record's section, large enough, mapped from the file and holding the
// unsealed marker.
const Section* find_record(std::span<const unsigned char> file, std::span<const Segment> segments,
                           std::span<const Section> sections, std::size_t& record_offset) {
    const Section* record = nullptr;
    for (const Section& section : sections) {
        if (section.name == record_section) record = &section;
    }
    if (record == nullptr || record->size < sizeof(SealRecord)) return nullptr;
    const auto offset = file_offset(segments, *record);
    if (!offset) return nullptr;
    record_offset = static_cast<std::size_t>(*offset);
    const auto stored = file.subspan(record_offset, marker_size);
    if (!std::equal(marker.begin(), marker.end(), stored.begin())) return nullptr;
    return record;
}

// The covered ranges by address, with their offsets in the file.
struct Coverage {
    std::vector<Range> ranges;
    std::vector<std::uint64_t> offsets;
};

// Runs of covered sections within one segment make one range: the padding
// between them is constant file bytes too. None when a covered section is
// not mapped from the file or is writable, when there are none or too
// many, or when one would hold the record.
std::optional<Coverage> cover(std::span<const Segment> segments, std::span<const Section> sections,
                              const Section& record) {
    Coverage coverage;
    const Segment* open_in = nullptr;
    for (const Section& section : sections) {
        if (!covered(section)) {
            open_in = nullptr;
            continue;
        }
        const auto offset = file_offset(segments, section);
        if (!offset) return std::nullopt;
        const Segment* segment = holding_segment(segments, section.address, section.size);
        if (segment->writable) return std::nullopt;
        if (open_in == segment) {
            coverage.ranges.back().size = section.address + section.size - coverage.ranges.back().address;
        } else {
            coverage.ranges.push_back({section.address, section.size});
            coverage.offsets.push_back(*offset);
            open_in = segment;
        }
    }
    if (coverage.ranges.empty() || coverage.ranges.size() > max_ranges) return std::nullopt;
    for (const Range& range : coverage.ranges) {
        if (record.address < range.address + range.size && range.address < record.address + sizeof(SealRecord)) {
            return std::nullopt;  // a digest over itself could never match
        }
    }
    return coverage;
}

// The record's fields in the file's byte order, and the digest over them
// and the covered bytes.
SealRecord fill_record(std::span<const unsigned char> file, const Section& record, const Coverage& coverage,
                       bool big_endian) {
    SealRecord filled = unsealed_record();
    put(filled.address, record.address, big_endian);
    put(filled.count, coverage.ranges.size(), big_endian);
    for (std::size_t i = 0; i < coverage.ranges.size(); ++i) {
        put(filled.ranges[i][0], coverage.ranges[i].address, big_endian);
        put(filled.ranges[i][1], coverage.ranges[i].size, big_endian);
    }
    lane_hash::Context context;
    start_digest(context, filled);
    for (std::size_t i = 0; i < coverage.ranges.size(); ++i) {
        lane_hash::update(context, file.subspan(static_cast<std::size_t>(coverage.offsets[i]),
                                                static_cast<std::size_t>(coverage.ranges[i].size)));
    }
    const Digest digest = lane_hash::finish(context);
    std::memcpy(filled.digest, digest.data(), digest.size());
    return filled;
}

}  // namespace

std::optional<SealPlan> plan_seal(std::span<const unsigned char> file) {
    const std::optional<ElfFile> elf = read_elf_header(file);
    if (!elf) return std::nullopt;
    const auto segments = read_segments(*elf);
    if (!segments) return std::nullopt;
    const auto sections = read_mapped_sections(*elf);
    if (!sections) return std::nullopt;
    SealPlan plan{0, unsealed_record()};
    const Section* record = find_record(file, *segments, *sections, plan.record_offset);
    if (record == nullptr) return std::nullopt;
    const auto coverage = cover(*segments, *sections, *record);
    if (!coverage) return std::nullopt;
    plan.record = fill_record(file, *record, *coverage, elf->elf.big_endian);
    return plan;
}

}  // namespace seal
