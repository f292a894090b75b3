// The seal's plan over a small hand-made PE32+ file: which bytes the digest
// covers (code and read-only data, the relocations within them; not the
// headers, writable data or the relocation of a writable field), how the
// record is filled in, and that a malformed file, or a relocation the
// running check could not take back, is refused.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "seal/pe_seal.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The record holds absolute addresses, so the tests expect this base plus a section's rva, such as
// 0x140004000 for the record itself.
constexpr std::uint64_t image_base = 0x140000000;
constexpr std::size_t file_size = 0x1000;
// The signature, COFF header and optional header follow one another at 0x40, 0x44 and 0x58. The
// optional header's 240 bytes are 112 fixed ones and 16 directories of 8, which puts the section
// table at 0x148.
constexpr std::size_t pe_at = 0x40, coff = pe_at + 4, optional = coff + 20, optional_size = 240;
constexpr std::size_t section_table = optional + optional_size, section_count = 5;
// Directory 5 is the base relocation table's: 0x58 + 112 + 40 = 0xf0, with the rva first and the
// size four bytes after it.
constexpr std::size_t relocation_directory = optional + 112 + 5 * 8;

// `rva` is the place in the image and `raw` the place in the file; `size` serves as both the
// virtual and the raw size.
struct SectionSpec {
    const char* name;
    std::uint32_t rva, raw, size, flags;
};
// .rdata holds a pointer at 0x2010 and .data one at 0x3008, both relocated.
constexpr std::uint32_t code = 0x60000020, read_only = 0x40000040, writable = 0xc0000040, discardable = 0x42000040;
const SectionSpec specs[section_count] = {
    {".text", 0x1000, 0x400, 0x100, code},         {".rdata", 0x2000, 0x600, 0x100, read_only},
    {".data", 0x3000, 0x800, 0x100, writable},     {".tnseal", 0x4000, 0xa00, sizeof(seal::SealRecord), writable},
    {".reloc", 0x5000, 0xc00, 0x100, discardable},
};
// These repeat the raw column of `specs`: a section moved there must be moved here too, or the
// cases below change the wrong bytes.
constexpr std::size_t text_raw = 0x400, rdata_raw = 0x600, data_raw = 0x800, record_raw = 0xa00, reloc_raw = 0xc00;
// Two blocks of 12 bytes, each an 8-byte header and two 2-byte entries.
constexpr std::uint32_t relocations_size = 24;

// Writes the low `size` bytes of `value`, least significant first as PE stores them. The file is
// not grown, so `at + size` must lie within it.
void put(Bytes& file, std::size_t at, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t get(const unsigned char* field) {
    std::uint64_t value = 0;
    for (std::size_t i = 8; i > 0; --i) value = value << 8 | field[i - 1];
    return value;
}

std::size_t header(std::size_t index) { return section_table + index * 40; }

Bytes make_pe() {
    Bytes file(file_size);
    // Gaps between the fields and sections hold a running pattern, so the plan is tried with
    // nonzero bytes there too.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<unsigned char>(i * 7 + 3);
    file[0] = 'M';
    file[1] = 'Z';
    put(file, 0x3c, pe_at, 4);
    std::memcpy(file.data() + pe_at, "PE\0\0", 4);
    put(file, coff, 0x8664, 2);
    put(file, coff + 2, section_count, 2);
    put(file, coff + 16, optional_size, 2);
    put(file, optional, 0x20b, 2);
    put(file, optional + 24, image_base, 8);
    put(file, optional + 108, 16, 4);
    put(file, relocation_directory, 0x5000, 4);
    put(file, relocation_directory + 4, relocations_size, 4);
    for (std::size_t i = 0; i < section_count; ++i) {
        const SectionSpec& spec = specs[i];
        // The filler has to go first: a name shorter than eight bytes ends in zeros, and the
        // fields not set here must read as zero.
        std::memset(file.data() + header(i), 0, 40);
        std::memcpy(file.data() + header(i), spec.name, std::strlen(spec.name));
        put(file, header(i) + 8, spec.size, 4);
        put(file, header(i) + 12, spec.rva, 4);
        put(file, header(i) + 16, spec.size, 4);
        put(file, header(i) + 20, spec.raw, 4);
        put(file, header(i) + 36, spec.flags, 4);
    }
    // Two blocks: the pointer in .rdata, the one in .data; each with a padding entry.
    const std::uint16_t table[] = {0x2000, 0, 12, 0, 0xa010, 0, 0x3000, 0, 12, 0, 0xa008, 0};
    // The table is written as 16-bit halves, so 0x2000, 0 is one 32-bit page address. Entry 0xa010
    // is type 10, a 64-bit pointer, at offset 0x010 of that page: rva 0x2010. The entries the
    // cases change lie at bytes 8 and 20 of the table.
    for (std::size_t i = 0; i < 12; ++i) put(file, reloc_raw + 2 * i, table[i], 2);
    const seal::SealRecord record = seal::unsealed_record();
    // Written after the relocations, so a record larger than 0x200 bytes would run from 0xa00 into
    // the table at 0xc00.
    std::memcpy(file.data() + record_raw, &record, sizeof record);
    return file;
}

// The digest's raw bytes, zeros included, as a string that compares by length and content; "none"
// stands for a refused file.
std::string digest_of(const Bytes& file) {
    const auto plan = seal::plan_pe_seal(file);
    if (!plan) return "none";
    return std::string(std::begin(plan->record.digest), std::end(plan->record.digest));
}

TEST(PeSealPlan, TheRecordNamesItselfAndTheCodeAndReadOnlyData) {
    const auto plan = seal::plan_pe_seal(make_pe());
    ASSERT_TRUE(plan.has_value());
    // This is an offset in the file, while the record's own address field below is where it lies
    // in the loaded image.
    EXPECT_EQ(plan->record_offset, record_raw);
    EXPECT_EQ(0, std::memcmp(plan->record.marker, seal::marker.data(), seal::marker_size));
    EXPECT_EQ(get(plan->record.address), image_base + 0x4000);
    // A range a section, by address: the padding between them is not the file's.
    ASSERT_EQ(get(plan->record.count), 2u);
    EXPECT_EQ(get(plan->record.ranges[0][0]), image_base + 0x1000);
    EXPECT_EQ(get(plan->record.ranges[0][1]), 0x100u);
    EXPECT_EQ(get(plan->record.ranges[1][0]), image_base + 0x2000);
    EXPECT_EQ(get(plan->record.ranges[1][1]), 0x100u);
}

TEST(PeSealPlan, TheDigestCoversCodeReadOnlyDataAndTheirRelocations) {
    const Bytes original = make_pe();
    const std::string digest = digest_of(original);
    ASSERT_NE(digest, "none");
    struct Case {
        const char* what;
        std::size_t at;
        unsigned char mask;
        bool counts;
    };
    // The masks keep each file acceptable. In the .rdata block, 0x08 turns entry 0xa010 into
    // 0xa018, still within the range, and 0xa0 on its high byte leaves 0x0010, type 0, which is
    // padding. In the .data block 0xa008 becomes 0xa000.
    const Case cases[] = {
        {"code, first byte", text_raw, 0x01, true},
        {"code, last byte", text_raw + 0xff, 0x01, true},
        {"read-only data, last byte", rdata_raw + 0xff, 0x01, true},
        {"a relocated pointer of the read-only data", rdata_raw + 0x10, 0x01, true},
        {"a relocation of the read-only data moved", reloc_raw + 8, 0x08, true},
        {"a relocation of the read-only data dropped", reloc_raw + 9, 0xa0, true},
        {"time stamp of the header", coff + 4, 0x01, false},
        {"writable data", data_raw + 0x20, 0x01, false},
        {"a relocation of the writable data moved", reloc_raw + 20, 0x08, false},
        {"digest field of the record", record_raw + seal::marker_size, 0x01, false},
        {"the relocations' section beyond the table", reloc_raw + 0x80, 0x01, false},
        {"the last byte of the file", file_size - 1, 0x01, false},
    };
    for (const Case& c : cases) {
        Bytes changed = original;
        changed[c.at] ^= c.mask;
        const std::string now = digest_of(changed);
        // Without this a refused file would pass as a changed digest.
        ASSERT_NE(now, "none") << c.what;
        if (c.counts) {
            EXPECT_NE(now, digest) << c.what;
        } else {
            EXPECT_EQ(now, digest) << c.what;
        }
    }
}

TEST(PeSealPlan, MalformedFilesAndUnknownRelocationsAreRefused) {
    struct Case {
        const char* what;
        std::size_t at;
        std::uint64_t value;
        std::size_t size;
    };
    // Each case spoils one field. The section count 200 needs 8000 bytes of headers in a 4096-byte
    // file. Entry 0x5010 has type 5 instead of 10. Entry 0xa0fc puts an 8-byte pointer at 0x20fc,
    // past the end of .rdata at 0x2100. Page 0x4000 moves the first relocation to 0x4010, inside
    // the record. A block size of 4 is less than its 8-byte header, and 0x100 at byte 16 takes the
    // second block beyond the table's 24 bytes.
    const Case cases[] = {
        {"no MZ", 0, 'X', 1},
        {"PE header past the end", 0x3c, file_size - 8, 4},
        {"no PE signature", pe_at, 'X', 1},
        {"unknown optional header", optional, 0x30b, 2},
        {"section table past the end", coff + 2, 200, 2},
        {"section past the end", header(0) + 20, file_size - 0x10, 4},
        {"no record section", header(3) + 2, 'X', 1},
        {"record too small", header(3) + 8, 16, 4},
        {"record without the marker", record_raw, 0, 1},
        {"a relocation the seal does not know, in the code's range", reloc_raw + 8, 0x5010, 2},
        {"a relocation across a range's end", reloc_raw + 8, 0xa0fc, 2},
        {"a relocation of the record", reloc_raw, 0x4000, 4},
        {"a block shorter than its header", reloc_raw + 4, 4, 4},
        {"a block past the table", reloc_raw + 16, 0x100, 4},
        {"the table outside every section", relocation_directory, 0x9000, 4},
    };
    for (const Case& c : cases) {
        Bytes file = make_pe();
        put(file, c.at, c.value, c.size);
        EXPECT_FALSE(seal::plan_pe_seal(file).has_value()) << c.what;
    }
    // A relocation the seal does not know, outside the ranges, is the loader's alone.
    Bytes outside = make_pe();
    // The same type 5 that is refused at 0x2010 is accepted at 0x3008, since .data is in no range.
    put(outside, reloc_raw + 20, 0x5008, 2);
    EXPECT_TRUE(seal::plan_pe_seal(outside).has_value());
    const Bytes whole = make_pe();
    // The cut at 0x100 falls inside the optional header, which runs to 0x148.
    EXPECT_FALSE(seal::plan_pe_seal(std::span(whole).first(0x100)).has_value()) << "truncated headers";
}

}  // namespace
