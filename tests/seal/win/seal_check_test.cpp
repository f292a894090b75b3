// The check of the running image on Windows, on copies of a small sealed
// library (seal_probe.cpp): intact wherever the loader places it, also
// relocated away from its base; refused when one byte of its code or
// constants, a relocated pointer or its relocation table changed, and
// when it was never sealed.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "seal/pe_seal.h"
#include "support/temporary_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// The probe libraries lie beside this test program.
fs::path beside_this_program(const char* name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, length)).parent_path() / name;
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::uint64_t little(const Bytes& file, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i > 0; --i) value = value << 8 | file[at + i - 1];
    return value;
}

// The few header fields the test needs, of a PE32+ file.
struct Layout {
    std::uint64_t image_base;
    std::size_t sections, section_count;
    std::uint32_t relocations_rva, relocations_size;
};
Layout layout_of(const Bytes& file) {
    const std::size_t coff = static_cast<std::size_t>(little(file, 0x3c, 4)) + 4;
    const std::size_t optional = coff + 20;
    return {little(file, optional + 24, 8), optional + static_cast<std::size_t>(little(file, coff + 16, 2)),
            static_cast<std::size_t>(little(file, coff + 2, 2)),
            static_cast<std::uint32_t>(little(file, optional + 112 + 5 * 8, 4)),
            static_cast<std::uint32_t>(little(file, optional + 112 + 5 * 8 + 4, 4))};
}

// Where the byte at `rva` of the image lies in the file.
std::size_t file_offset(const Bytes& file, std::uint64_t rva) {
    const Layout layout = layout_of(file);
    for (std::size_t i = 0; i < layout.section_count; ++i) {
        const std::size_t at = layout.sections + i * 40;
        const std::uint64_t address = little(file, at + 12, 4), raw_size = little(file, at + 16, 4);
        if (rva >= address && rva < address + raw_size) {
            return static_cast<std::size_t>(little(file, at + 20, 4) + (rva - address));
        }
    }
    ADD_FAILURE() << "rva " << rva << " not in the file";
    return 0;
}

struct Probe {
    HMODULE module = nullptr;
    int (*check)() = nullptr;
};

Probe load(const fs::path& path) {
    Probe probe;
    probe.module = LoadLibraryW(fs::path(path).make_preferred().wstring().c_str());
    if (probe.module != nullptr) {
        probe.check = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(probe.module, "probe_check")));
    }
    return probe;
}

std::uint64_t export_rva(const Probe& probe, const char* name) {
    return reinterpret_cast<std::uintptr_t>(reinterpret_cast<void*>(GetProcAddress(probe.module, name))) -
           reinterpret_cast<std::uintptr_t>(probe.module);
}

struct SealCheck : test_support::TemporaryFolderTest {
    Bytes sealed = read_file(beside_this_program("seal_probe.dll"));
    fs::path in_folder(const char* name) const { return fs::path(folder) / name; }
};

TEST_F(SealCheck, SealedCopiesAreIntactAtTheirBaseAndRelocated) {
    ASSERT_GT(sealed.size(), 1024u);
    write_file(in_folder("first.dll"), sealed);
    write_file(in_folder("second.dll"), sealed);
    const Probe first = load(in_folder("first.dll"));
    const Probe second = load(in_folder("second.dll"));
    ASSERT_NE(first.check, nullptr);
    ASSERT_NE(second.check, nullptr);
    // Both were linked for one base: the second copy cannot have it.
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(second.module), layout_of(sealed).image_base);
    EXPECT_EQ(first.check(), 1);
    EXPECT_EQ(second.check(), 1);
    // The relocated copy's pointers among its constants were rewritten.
    const auto* words = reinterpret_cast<const char* const*>(GetProcAddress(second.module, "probe_words"));
    ASSERT_NE(words, nullptr);
    EXPECT_STREQ(words[2], "gamma");
    FreeLibrary(second.module);
    FreeLibrary(first.module);
}

TEST_F(SealCheck, OneChangedByteIsRefused) {
    write_file(in_folder("intact.dll"), sealed);
    const Probe intact = load(in_folder("intact.dll"));
    ASSERT_NE(intact.check, nullptr);
    const std::uint64_t code_rva = export_rva(intact, "probe_unused") + 2;
    const std::uint64_t words_rva = export_rva(intact, "probe_words");
    FreeLibrary(intact.module);

    // The relocation of probe_words[0], and where its entry lies in the file.
    const Layout layout = layout_of(sealed);
    const std::size_t table_at = file_offset(sealed, layout.relocations_rva);
    seal::PeRelocationWalk walk{std::span<const unsigned char>(sealed).subspan(table_at, layout.relocations_size)};
    seal::PeRelocation relocation{};
    std::size_t entry_at = 0;
    while (seal::next_relocation(walk, relocation) == seal::WalkStep::entry) {
        if (relocation.rva == words_rva) entry_at = table_at + walk.block + walk.next - 2;
    }
    ASSERT_NE(entry_at, 0u) << "no relocation of probe_words";
    const std::string text(sealed.begin(), sealed.end());
    const std::size_t gamma_at = text.find(std::string("gamma\0", 6));
    ASSERT_NE(gamma_at, std::string::npos);

    struct Case {
        const char* what;
        std::size_t at;
        unsigned char mask;
    };
    const Case cases[] = {
        {"code that never runs", file_offset(sealed, code_rva), 0x01},
        {"a constant string", gamma_at, 0x20},
        {"a pointer the loader relocates", file_offset(sealed, words_rva + 8), 0x10},
        {"a relocation dropped (made padding)", entry_at + 1, 0xa0},  // type 10 to 0: 0xa in the high nibble
    };
    // Each changed copy alone (at its base where the loader gives it) and
    // beside an intact copy (relocated).
    for (const bool relocated : {false, true}) {
        Probe holder;
        if (relocated) {
            holder = load(in_folder("intact.dll"));
            ASSERT_NE(holder.check, nullptr);
        }
        int n = 0;
        for (const Case& c : cases) {
            Bytes changed = sealed;
            changed[c.at] ^= c.mask;
            const std::string name = std::string(relocated ? "moved" : "alone") + std::to_string(n++) + ".dll";
            write_file(in_folder(name.c_str()), changed);
            const Probe probe = load(in_folder(name.c_str()));
            ASSERT_NE(probe.check, nullptr) << c.what;
            if (relocated) {
                EXPECT_NE(probe.module, holder.module) << c.what;
            }
            EXPECT_EQ(probe.check(), 0) << c.what << (relocated ? ", relocated" : ", at its base");
            FreeLibrary(probe.module);
        }
        if (relocated) FreeLibrary(holder.module);
    }
}

TEST_F(SealCheck, AnUnsealedLibraryIsRefused) {
    write_file(in_folder("unsealed.dll"), read_file(beside_this_program("seal_probe_unsealed.dll")));
    const Probe probe = load(in_folder("unsealed.dll"));
    ASSERT_NE(probe.check, nullptr);
    EXPECT_EQ(probe.check(), 0);
    FreeLibrary(probe.module);
}

}  // namespace
