#include "seal/seal_format.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "seal/sha256.h"

namespace seal {
namespace {

// Where the fields of the ELF header and a program header lie, for one
// ELF class. The seal tool reads files of the target's class and byte order,
// which need not be its own.
struct ElfClass {
    std::size_t header_size;
    std::size_t phoff_at, phoff_size;
    std::size_t shoff_at, shoff_size;
    std::size_t phentsize_at, phnum_at, shnum_at, shstrndx_at;
    std::size_t phdr_size;
    std::size_t p_offset_at, p_filesz_at, word_size;
};

constexpr ElfClass elf32 = {52, 28, 4, 32, 4, 42, 44, 48, 50, 32, 4, 16, 4};
constexpr ElfClass elf64 = {64, 32, 8, 40, 8, 54, 56, 60, 62, 56, 8, 32, 8};

constexpr unsigned char elf_magic[4] = {0x7f, 'E', 'L', 'F'};
constexpr std::uint32_t pt_load = 1;

struct Region {
    std::size_t offset;
    std::size_t size;
};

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

bool fits(std::uint64_t offset, std::uint64_t size, std::size_t file_size) {
    return offset <= file_size && size <= file_size - offset;
}

// Feeds `region` of `file` to the hash with every byte inside `masks` read as zero.
void hash_masked(sha256::Context& context, std::span<const unsigned char> file, Region region,
                 std::span<const Region> masks) {
    static constexpr unsigned char zeros[64] = {};
    std::size_t at = region.offset;
    const std::size_t end = region.offset + region.size;
    while (at < end) {
        // The nearest mask that covers or follows `at`.
        std::size_t next_start = end;
        std::size_t next_end = end;
        for (const Region& mask : masks) {
            const std::size_t mask_end = mask.offset + mask.size;
            if (mask_end <= at || mask.offset >= next_start) continue;
            next_start = std::max(mask.offset, at);
            next_end = std::min(mask_end, end);
        }
        sha256::update(context, file.subspan(at, next_start - at));
        for (std::size_t left = next_end - next_start; left > 0;) {
            const std::size_t step = std::min(left, sizeof zeros);
            sha256::update(context, std::span<const unsigned char>(zeros, step));
            left -= step;
        }
        at = next_end;
    }
}

}  // namespace

std::optional<std::size_t> find_record(std::span<const unsigned char> file,
                                       std::span<const unsigned char, marker_size> marker) {
    const auto first = std::search(file.begin(), file.end(), marker.begin(), marker.end());
    if (first == file.end()) return std::nullopt;
    const std::size_t offset = static_cast<std::size_t>(first - file.begin());
    if (file.size() - offset < sizeof(SealRecord)) return std::nullopt;
    // A second marker would make the seal's place ambiguous.
    if (std::search(first + 1, file.end(), marker.begin(), marker.end()) != file.end()) return std::nullopt;
    return offset;
}

std::optional<Digest> loaded_digest(std::span<const unsigned char> file, std::size_t record_offset) {
    if (file.size() < 16 || !std::equal(std::begin(elf_magic), std::end(elf_magic), file.begin())) {
        return std::nullopt;
    }
    const unsigned char elf_class = file[4];
    const unsigned char byte_order = file[5];
    if ((elf_class != 1 && elf_class != 2) || (byte_order != 1 && byte_order != 2)) return std::nullopt;
    const ElfClass& layout = elf_class == 1 ? elf32 : elf64;
    if (file.size() < layout.header_size) return std::nullopt;
    const ElfReader elf{file, byte_order == 2};

    const std::uint64_t phoff = elf.number(layout.phoff_at, layout.phoff_size);
    const std::uint64_t phentsize = elf.number(layout.phentsize_at, 2);
    const std::uint64_t phnum = elf.number(layout.phnum_at, 2);
    // 0xffff would put the real count in a section header, which stripping may move.
    if (phentsize < layout.phdr_size || phnum == 0 || phnum == 0xffff ||
        !fits(phoff, phentsize * phnum, file.size())) {
        return std::nullopt;
    }
    const Region header{0, layout.header_size};
    const Region program_headers{static_cast<std::size_t>(phoff), static_cast<std::size_t>(phentsize * phnum)};

    std::vector<Region> segments;
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::size_t at = static_cast<std::size_t>(phoff + i * phentsize);
        if (elf.number(at, 4) != pt_load) continue;
        const std::uint64_t offset = elf.number(at + layout.p_offset_at, layout.word_size);
        const std::uint64_t size = elf.number(at + layout.p_filesz_at, layout.word_size);
        if (!fits(offset, size, file.size())) return std::nullopt;
        segments.push_back({static_cast<std::size_t>(offset), static_cast<std::size_t>(size)});
    }

    const Region digest_field{record_offset + marker_size, digest_size};
    if (!fits(digest_field.offset, digest_field.size, file.size())) return std::nullopt;
    const bool record_loaded = std::any_of(segments.begin(), segments.end(), [&](const Region& segment) {
        return record_offset >= segment.offset && record_offset - segment.offset <= segment.size &&
               segment.size - (record_offset - segment.offset) >= sizeof(SealRecord);
    });
    if (!record_loaded) return std::nullopt;

    const Region masks[] = {
        digest_field,
        {layout.shoff_at, layout.shoff_size},
        {layout.shnum_at, 2},
        {layout.shstrndx_at, 2},
    };
    sha256::Context context;
    sha256::init(context);
    hash_masked(context, file, header, masks);
    hash_masked(context, file, program_headers, masks);
    for (const Region& segment : segments) hash_masked(context, file, segment, masks);
    return sha256::finish(context);
}

}  // namespace seal
