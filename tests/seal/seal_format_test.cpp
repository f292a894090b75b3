// The seal's plan over small hand-made ELF files of both classes and both
// byte orders: which bytes the digest covers (code and constant data, not
// headers, notes, the interpreter's name or the record), how the record is
// filled in, and that a malformed file is refused without reading outside it.
#include "seal/seal_format.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

struct Shape {
    const char* name;
    bool is64;
    bool big_endian;
};

// Stable test names: the shape's name, not its bytes.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

// Two segments: a read-only one from the start of the file, linked at
// 0x10000 higher, and a writable one with the record, 0x20000 higher.
constexpr std::uint64_t read_only_shift = 0x10000;
constexpr std::uint64_t writable_shift = 0x20000;
// Each section ends where the next begins, from the interpreter's name at 0x100 to the end of
// .rodata at 0x1c0. The file header and two program headers must end before 0x100; the 64-bit
// class needs 64 + 2 * 56 = 176 bytes.
constexpr std::size_t interp_at = 0x100, note_at = 0x110, text_at = 0x140, rodata_at = 0x180, read_only_end = 0x1c0;
// The record has to fit in the 0x100 bytes before names_at, because make_elf copies it in after
// the names and would overwrite them.
constexpr std::size_t record_at = 0x200, names_at = 0x300, section_table_at = 0x340;
constexpr std::size_t file_size = 0x600;
// Counts the null header at index 0; the name table is the last, at index 6.
constexpr std::size_t section_count = 7;

// Field offsets per class.
struct Fields {
    // word is the width of an address or offset. The members from phoff to shstrndx are positions
    // in the file header and header is its size; phdr and shdr are entry sizes, and the p_ and sh_
    // members are positions within one entry.
    std::size_t word, phoff, shoff, phentsize, phnum, shentsize, shnum, shstrndx, header;
    std::size_t phdr, p_flags, p_offset, p_vaddr, p_filesz, shdr, sh_flags, sh_addr, sh_offset, sh_size;
};
// The numbers are matched to the members by order alone. The classes differ in more than width:
// p_flags is at 4 in a 64-bit program header but at 24 in a 32-bit one.
Fields fields(bool is64) {
    return is64 ? Fields{8, 32, 40, 54, 56, 58, 60, 62, 64, 56, 4, 8, 16, 32, 64, 8, 16, 24, 32}
                : Fields{4, 28, 32, 42, 44, 46, 48, 50, 52, 32, 24, 4, 8, 16, 40, 8, 12, 16, 20};
}

// Stores the low size bytes of value, at most 8, and drops the rest, so ~0ull in a 4-byte field
// becomes 0xffffffff. The value 0x0102 in 2 bytes is stored as 01 02 in big-endian order and as 02
// 01 otherwise.
void put(Bytes& file, std::size_t at, std::uint64_t value, std::size_t size, bool big_endian) {
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(value >> (8 * i));
        file[big_endian ? at + size - 1 - i : at + i] = byte;
    }
}

// Builds the value from its most significant byte down. It reads 8 bytes for both classes, as the
// record's numbers do not shrink in a 32-bit file.
std::uint64_t get(const unsigned char* field, bool big_endian) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) value = value << 8 | field[big_endian ? i : 7 - i];
    return value;
}

// The names are separated by zero bytes, and the literal's own terminator ends the last one, so
// sizeof is the full table size of 54 bytes. Changing a name shifts the offsets after it.
const char section_names[] = "\0.interp\0.note\0.text\0.rodata\0.tarnoval_seal\0.shstrtab";
// Offsets of the names above.
constexpr std::uint64_t interp_name = 1, note_name = 9, text_name = 15, rodata_name = 21, seal_name = 29,
                        shstrtab_name = 44;

struct SectionSpec {
    std::uint64_t name, type, flags, offset, size;
};

// Header index 1 to 6: .interp, .note, .text, .rodata, .tarnoval_seal, .shstrtab.
SectionSpec section_spec(std::size_t index) {
    constexpr std::uint64_t progbits = 1, note = 7, strtab = 3, write = 1, alloc = 2, exec = 4;
    const SectionSpec specs[] = {
        {interp_name, progbits, alloc, interp_at, note_at - interp_at},
        {note_name, note, alloc, note_at, text_at - note_at},
        {text_name, progbits, alloc | exec, text_at, rodata_at - text_at},
        {rodata_name, progbits, alloc, rodata_at, read_only_end - rodata_at},
        {seal_name, progbits, alloc | write, record_at, sizeof(seal::SealRecord)},
        {shstrtab_name, strtab, 0, names_at, sizeof section_names},
    };
    // Index 0 has no entry here and must not be passed; make_elf zeroes that header itself.
    return specs[index - 1];
}

// Header 3, for .text, is at 0x340 + 3 * 64 = 0x400 in the 64-bit class and at 0x340 + 3 * 40 =
// 0x3b8 in the 32-bit one.
std::size_t section_header(const Fields& f, std::size_t index) { return section_table_at + index * f.shdr; }

Bytes make_elf(const Shape& shape) {
    const Fields f = fields(shape.is64);
    const bool be = shape.big_endian;
    Bytes file(file_size);
    // The pattern goes in first and the structures over it. Header fields not written below keep
    // pattern bytes, so plan_seal has to accept the file without relying on them.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<unsigned char>(i * 7 + 3);
    const unsigned char ident[] =
        {0x7f, 'E', 'L', 'F', static_cast<unsigned char>(shape.is64 ? 2 : 1), static_cast<unsigned char>(be ? 2 : 1),
         1};
    std::memcpy(file.data(), ident, sizeof ident);
    put(file, f.phoff, f.header, f.word, be);  // program headers right after the header
    put(file, f.shoff, section_table_at, f.word, be);
    put(file, f.phentsize, f.phdr, 2, be);
    put(file, f.phnum, 2, 2, be);
    put(file, f.shentsize, f.shdr, 2, be);
    put(file, f.shnum, section_count, 2, be);
    put(file, f.shstrndx, section_count - 1, 2, be);
    const struct {
        std::uint64_t flags, offset, shift, size;
    } segments[] = {{4, 0, read_only_shift, read_only_end}, {6, record_at, writable_shift, sizeof(seal::SealRecord)}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t at = f.header + i * f.phdr;
        put(file, at, 1, 4, be);  // PT_LOAD
        put(file, at + f.p_flags, segments[i].flags, 4, be);
        put(file, at + f.p_offset, segments[i].offset, f.word, be);
        put(file, at + f.p_vaddr, segments[i].offset + segments[i].shift, f.word, be);
        put(file, at + f.p_filesz, segments[i].size, f.word, be);
    }
    std::memset(file.data() + section_header(f, 0), 0, f.shdr);
    for (std::size_t index = 1; index < section_count; ++index) {
        const SectionSpec spec = section_spec(index);
        const std::size_t at = section_header(f, index);
        const bool allocated = (spec.flags & 2) != 0;
        // Addresses follow the segment that holds the section: .text at 0x140 is linked at 0x10140
        // and the record at 0x200 is linked at 0x20200. The name table is not loaded and gets
        // address 0.
        const std::uint64_t shift = !allocated ? 0 : (spec.flags & 1) != 0 ? writable_shift : read_only_shift;
        put(file, at, spec.name, 4, be);
        put(file, at + 4, spec.type, 4, be);
        put(file, at + f.sh_flags, spec.flags, f.word, be);
        put(file, at + f.sh_addr, allocated ? spec.offset + shift : 0, f.word, be);
        put(file, at + f.sh_offset, spec.offset, f.word, be);
        put(file, at + f.sh_size, spec.size, f.word, be);
    }
    std::memcpy(file.data() + names_at, section_names, sizeof section_names);
    const seal::SealRecord record = seal::unsealed_record();
    std::memcpy(file.data() + record_at, &record, sizeof record);
    return file;
}

// Returns the raw digest bytes, or the word none when the file is refused, so callers must rule
// that value out before they compare digests.
std::string digest_of(const Bytes& file) {
    const auto plan = seal::plan_seal(file);
    if (!plan) return "none";
    return std::string(std::begin(plan->record.digest), std::end(plan->record.digest));
}

class SealPlan : public ::testing::TestWithParam<Shape> {};

TEST_P(SealPlan, TheRecordNamesItselfAndOneRangeOfCodeAndText) {
    const bool be = GetParam().big_endian;
    const auto plan = seal::plan_seal(make_elf(GetParam()));
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->record_offset, record_at);
    EXPECT_EQ(0, std::memcmp(plan->record.marker, seal::marker.data(), seal::marker_size));
    EXPECT_EQ(get(plan->record.address, be), record_at + writable_shift);
    // .text and .rodata lie side by side in one segment: one range, by address.
    EXPECT_EQ(get(plan->record.count, be), 1u);
    // A range is an address and a length: here 0x10140 and 0x1c0 - 0x140 = 0x80 bytes, which spans
    // the border between the two sections at 0x180.
    EXPECT_EQ(get(plan->record.ranges[0][0], be), text_at + read_only_shift);
    EXPECT_EQ(get(plan->record.ranges[0][1], be), read_only_end - text_at);

    // Some compilers put the record among the constants: it is never covered.
    const Fields f = fields(GetParam().is64);
    Bytes read_only_record = make_elf(GetParam());
    // Clears the write flag on both the record's section and its segment. The record would now
    // pass for constant data, yet the count stays 1 and the digest stays the same.
    put(read_only_record, section_header(f, 5) + f.sh_flags, 2, f.word, be);
    put(read_only_record, f.header + f.phdr + f.p_flags, 4, 4, be);
    const auto also = seal::plan_seal(read_only_record);
    ASSERT_TRUE(also.has_value());
    EXPECT_EQ(get(also->record.count, be), 1u);
    EXPECT_EQ(0, std::memcmp(also->record.digest, plan->record.digest, seal::digest_size));
}

TEST_P(SealPlan, TheDigestCoversCodeAndTextOnly) {
    const Fields f = fields(GetParam().is64);
    const Bytes original = make_elf(GetParam());
    const std::string digest = digest_of(original);
    ASSERT_NE(digest, "none");
    struct Case {
        const char* what;
        std::size_t at;
        bool counts;
    };
    const Case cases[] = {
        {"code, first byte", text_at, true},
        {"code, last byte", rodata_at - 1, true},
        {"text, first byte", rodata_at, true},
        {"text, last byte", read_only_end - 1, true},
        {"interpreter name", interp_at + 3, false},
        {"note (build id)", note_at + 0x10, false},
        {"ELF header (entry)", 24, false},
        {"program header (alignment)", f.header + f.phdr - 1, false},
        {"digest field of the record", record_at + seal::marker_size, false},
        {"bytes after the section table", file_size - 1, false},
    };
    for (const Case& c : cases) {
        Bytes changed = original;
        // Flipping one bit guarantees a different byte, whatever the pattern put there.
        changed[c.at] ^= 0x01;
        const std::string now = digest_of(changed);
        // Without this check a refused file would also differ from the digest and pass the cases
        // that expect a change.
        ASSERT_NE(now, "none") << c.what;
        if (c.counts) {
            EXPECT_NE(now, digest) << c.what;
        } else {
            EXPECT_EQ(now, digest) << c.what;
        }
    }
}

TEST_P(SealPlan, MalformedFilesAreRefused) {
    const Fields f = fields(GetParam().is64);
    const bool be = GetParam().big_endian;
    const auto header = [&](std::size_t index) { return section_header(f, index); };
    struct Case {
        const char* what;
        std::size_t at;
        std::uint64_t value;
        std::size_t size;
    };
    // The huge offset tests wraparound: in the 64-bit class, ~0ull plus the 112 bytes of program
    // headers wraps to 111, which would look inside the file. The case with text_at + 1 leaves the
    // address at 0x10140, so the section and its segment disagree by one byte.
    const Case cases[] = {
        {"no ELF magic", 1, 'X', 1},
        {"unknown class", 4, 3, 1},
        {"program headers past the end", f.phoff, file_size - 8, f.word},
        {"huge program header offset", f.phoff, ~0ull, f.word},
        {"no program headers", f.phnum, 0, 2},
        {"segment past the end", f.header + f.p_filesz, file_size + 1, f.word},
        {"section table past the end", f.shoff, file_size - 8, f.word},
        {"no sections", f.shnum, 0, 2},
        {"name table index out of range", f.shstrndx, section_count, 2},
        {"name past the name table", header(3), 0x1000, 4},
        {"no record section", header(5), text_name, 4},
        {"record too small", header(5) + f.sh_size, 16, f.word},
        {"record without the marker", record_at, 0, 1},
        {"code outside every segment", header(3) + f.sh_addr, 0x90000, f.word},
        {"code not where its segment maps it", header(3) + f.sh_offset, text_at + 1, f.word},
        {"code in a writable segment", f.header + f.p_flags, 6, 4},
    };
    // Each case starts from a fresh valid file and overwrites one field, so the refusal comes from
    // that change alone.
    for (const Case& c : cases) {
        Bytes file = make_elf(GetParam());
        put(file, c.at, c.value, c.size, be);
        EXPECT_FALSE(seal::plan_seal(file).has_value()) << c.what;
    }
    const Bytes whole = make_elf(GetParam());
    // 20 bytes hold the identification but not the full header of 52 or 64 bytes. The span's size
    // is the only limit, since the remaining bytes are still in memory behind it.
    EXPECT_FALSE(seal::plan_seal(std::span(whole).first(20)).has_value()) << "truncated header";
}

// Runs the tests of SealPlan once per shape. The last argument turns the shape's name into the
// test name suffix, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, SealPlan,
                         ::testing::Values(Shape{"elf64_le", true, false}, Shape{"elf32_le", false, false},
                                           Shape{"elf64_be", true, true}, Shape{"elf32_be", false, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
