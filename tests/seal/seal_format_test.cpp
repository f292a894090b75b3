// The seal's digest over small hand-made ELF files of both classes and both
// byte orders: what stripping changes leaves it, what the loader maps does
// not, and a malformed file is refused without reading outside it.
#include "seal/seal_format.h"

#include <cstdint>
#include <cstring>
#include <ostream>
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

constexpr std::size_t record_at = 0x100;
constexpr std::size_t loaded_size = 0x200;  // one PT_LOAD from offset 0
constexpr std::size_t file_size = 0x300;    // then bytes nothing maps

void put(Bytes& file, std::size_t at, std::uint64_t value, std::size_t size, bool big_endian) {
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(value >> (8 * i));
        file[big_endian ? at + size - 1 - i : at + i] = byte;
    }
}

// Field offsets of the ELF header and a program header, per class.
struct Fields {
    std::size_t phoff, shoff, phentsize, phnum, shnum, shstrndx, header, phdr, p_offset, p_filesz, word;
};
Fields fields(bool is64) {
    return is64 ? Fields{32, 40, 54, 56, 60, 62, 64, 56, 8, 32, 8} : Fields{28, 32, 42, 44, 48, 50, 52, 32, 4, 16, 4};
}

Bytes make_elf(const Shape& shape) {
    const Fields f = fields(shape.is64);
    Bytes file(file_size);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<unsigned char>(i * 7 + 3);
    const unsigned char ident[] = {0x7f, 'E', 'L', 'F', static_cast<unsigned char>(shape.is64 ? 2 : 1),
                                   static_cast<unsigned char>(shape.big_endian ? 2 : 1), 1};
    std::memcpy(file.data(), ident, sizeof ident);
    const bool be = shape.big_endian;
    put(file, f.phoff, f.header, f.word, be);          // program headers right after the header
    put(file, f.shoff, 0x280, f.word, be);             // section headers in the unmapped tail
    put(file, f.phentsize, f.phdr, 2, be);
    put(file, f.phnum, 1, 2, be);
    put(file, f.shnum, 5, 2, be);
    put(file, f.shstrndx, 4, 2, be);
    put(file, f.header, 1, 4, be);                     // PT_LOAD
    put(file, f.header + f.p_offset, 0, f.word, be);
    put(file, f.header + f.p_filesz, loaded_size, f.word, be);
    const seal::SealRecord record = seal::unsealed_record();
    std::memcpy(file.data() + record_at, &record, sizeof record);
    return file;
}

class SealDigest : public ::testing::TestWithParam<Shape> {};

TEST_P(SealDigest, StripChangesNothingTheLoaderMapsChangesDo) {
    const Fields f = fields(GetParam().is64);
    const Bytes original = make_elf(GetParam());
    ASSERT_EQ(seal::find_record(original, seal::marker), record_at);
    const auto digest = seal::loaded_digest(original, record_at);
    ASSERT_TRUE(digest.has_value());

    // What stripping touches: the section table's place and count, bytes
    // no segment maps, a shorter file; and the digest field itself.
    Bytes stripped = original;
    put(stripped, f.shoff, 0x220, f.word, GetParam().big_endian);
    put(stripped, f.shnum, 3, 2, GetParam().big_endian);
    put(stripped, f.shstrndx, 2, 2, GetParam().big_endian);
    stripped[0x250] ^= 0xff;
    stripped.resize(0x260);
    std::memset(stripped.data() + record_at + seal::marker_size, 0xab, seal::digest_size);
    EXPECT_EQ(seal::loaded_digest(stripped, record_at), digest);

    // A changed byte anywhere the loader maps: header, program header,
    // segment before and after the record.
    for (const std::size_t at : {std::size_t{5}, f.header + f.p_filesz - 1, std::size_t{0x90},
                                 record_at + sizeof(seal::SealRecord), loaded_size - 1}) {
        Bytes changed = original;
        changed[at] ^= 0x01;
        EXPECT_NE(seal::loaded_digest(changed, record_at), digest) << "byte " << at;
    }
}

TEST_P(SealDigest, MalformedFilesAreRefused) {
    const Fields f = fields(GetParam().is64);
    const bool be = GetParam().big_endian;
    struct Case {
        const char* what;
        void (*spoil)(Bytes&, const Fields&, bool);
    };
    const Case cases[] = {
        {"no ELF magic", [](Bytes& b, const Fields&, bool) { b[1] = 'X'; }},
        {"unknown class", [](Bytes& b, const Fields&, bool) { b[4] = 3; }},
        {"program headers past the end", [](Bytes& b, const Fields& f, bool e) { put(b, f.phoff, 0x2f0, f.word, e); }},
        {"huge program header offset", [](Bytes& b, const Fields& f, bool e) { put(b, f.phoff, ~0ull, f.word, e); }},
        {"no program headers", [](Bytes& b, const Fields& f, bool e) { put(b, f.phnum, 0, 2, e); }},
        {"extended numbering", [](Bytes& b, const Fields& f, bool e) { put(b, f.phnum, 0xffff, 2, e); }},
        {"segment past the end", [](Bytes& b, const Fields& f, bool e) { put(b, f.header + f.p_filesz, 0x1000, f.word, e); }},
        {"segment offset wraps", [](Bytes& b, const Fields& f, bool e) { put(b, f.header + f.p_offset, ~0ull, f.word, e); }},
        {"record outside the segment", [](Bytes& b, const Fields& f, bool e) { put(b, f.header + f.p_filesz, 0x110, f.word, e); }},
        {"nothing loaded", [](Bytes& b, const Fields& f, bool e) { put(b, f.header, 6, 4, e); }},
    };
    for (const Case& c : cases) {
        Bytes file = make_elf(GetParam());
        c.spoil(file, f, be);
        EXPECT_FALSE(seal::loaded_digest(file, record_at).has_value()) << c.what;
    }
    const Bytes whole = make_elf(GetParam());
    EXPECT_FALSE(seal::loaded_digest(std::span(whole).first(20), record_at).has_value()) << "truncated header";
}

INSTANTIATE_TEST_SUITE_P(Shapes, SealDigest,
                         ::testing::Values(Shape{"elf64_le", true, false}, Shape{"elf32_le", false, false},
                                           Shape{"elf64_be", true, true}, Shape{"elf32_be", false, true}),
                         [](const auto& info) { return info.param.name; });

TEST(SealRecord, TheMarkerMustBeUnique) {
    Bytes file(256, 0);
    EXPECT_FALSE(seal::find_record(file, seal::marker).has_value()) << "none";
    std::memcpy(file.data() + 10, seal::marker.data(), seal::marker_size);
    EXPECT_EQ(seal::find_record(file, seal::marker), 10u);
    std::memcpy(file.data() + 100, seal::marker.data(), seal::marker_size);
    EXPECT_FALSE(seal::find_record(file, seal::marker).has_value()) << "two";
    Bytes short_tail(20, 0);
    std::memcpy(short_tail.data() + 4, seal::marker.data(), seal::marker_size);
    EXPECT_FALSE(seal::find_record(short_tail, seal::marker).has_value()) << "no room for the digest";
}

}  // namespace
