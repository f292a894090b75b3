// Every conversion kernel against `LC_ALL=C tr a-z A-Z`: the bytes it
// writes and the count it returns (the bytes tr changed), over inputs whose
// sizes fall on and around the vector widths, the counter limits of the
// kernels and the pass's block sizes, at every alignment.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "cpu/cpu_features.h"
#include "upcase/upcase.h"
#include "support/temporary_folder.h"
#include "upcase/upcase_kernels.h"

namespace upcase {
// Names the kernel in test output.
void PrintTo(const UpcaseKernel& kernel, std::ostream* out) { *out << kernel.name; }
}  // namespace upcase

namespace {

using Bytes = std::vector<unsigned char>;

struct Case {
    std::string label;
    Bytes input;
    Bytes expected;         // tr's output
    std::uint64_t changed;  // bytes where tr's output differs
};

// Bytes next to the edges of both ranges of letters, with and without the
// top bit, and next to the upper-case range.
constexpr unsigned char edge_bytes[] = {0x60, 0x61, 0x62, 0x79, 0x7A, 0x7B, 0xE0, 0xE1, 0xFA, 0xFB,
                                        0x40, 0x41, 0x5A, 0x5B, 0x00, 0x0D, 0x0A, 0x1A, 0x7F, 0xFF};

Bytes make_input(std::size_t size, int kind, std::mt19937& random) {
    Bytes bytes(size);
    for (unsigned char& byte : bytes) {
        switch (kind) {
            case 0:  // any byte
                byte = static_cast<unsigned char>(random());
                break;
            case 1:  // mostly letters, with the bytes at the edges
                byte = random() % 4 != 0 ? static_cast<unsigned char>('a' + random() % 26)
                                         : edge_bytes[random() % std::size(edge_bytes)];
                break;
            default:  // nothing but letters: every counter lane fills up
                byte = static_cast<unsigned char>('a' + random() % 26);
                break;
        }
    }
    return bytes;
}

std::vector<std::size_t> sizes() {
    std::vector<std::size_t> result;
    for (std::size_t size = 0; size <= 200; ++size) result.push_back(size);
    // 255 vectors of 16 and 255 steps of 64 bytes fill the byte counters.
    for (std::size_t edge : {255u * 16, 256u * 16, 255u * 64, 256u * 64, 510u * 64, 65536u}) {
        for (std::size_t delta : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u}) {
            result.push_back(edge - delta);
            result.push_back(edge + delta);
        }
    }
    for (std::size_t block : {65536u, 131072u, 262144u, 524288u, 1048576u}) {
        for (std::size_t multiple : {1u, 2u, 3u}) {
            result.push_back(block * multiple - 1);
            result.push_back(block * multiple);
            result.push_back(block * multiple + 1);
        }
    }
    return result;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the cases and runs tr once over all of them, end to end.
std::vector<Case> build_cases() {
    std::mt19937 random(20240521);
    std::vector<Case> cases;
    Bytes all;
    int kind = 0;
    for (std::size_t size : sizes()) {
        for (int k = 0; k < 3; ++k) {
            // Sizes up to the counter limits in every kind; block sizes in one kind each.
            if (size > 70000 && k != kind % 3) continue;
            Case c{"size " + std::to_string(size) + " kind " + std::to_string(k), make_input(size, k, random), {}, 0};
            all.insert(all.end(), c.input.begin(), c.input.end());
            cases.push_back(std::move(c));
        }
        ++kind;
    }
    const std::string directory = test_support::make_temporary_folder("upcase");
    if (directory.empty()) return {};
    const std::string in = directory + "/in";
    const std::string out = directory + "/out";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
    const std::string command = "LC_ALL=C tr a-z A-Z < '" + in + "' > '" + out + "'";
    const bool ran = std::system(command.c_str()) == 0;
    const Bytes converted = read_file(out);
    test_support::remove_temporary_folder(directory);
    if (!ran || converted.size() != all.size()) return {};
    std::size_t offset = 0;
    for (Case& c : cases) {
        c.expected.assign(converted.begin() + static_cast<std::ptrdiff_t>(offset),
                          converted.begin() + static_cast<std::ptrdiff_t>(offset + c.input.size()));
        for (std::size_t i = 0; i < c.input.size(); ++i) c.changed += c.input[i] != c.expected[i];
        offset += c.input.size();
    }
    return cases;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> built = build_cases();
    return built;
}

// Runs `convert` on every case at every alignment within 64 bytes.
void expect_matches_tr(upcase::UpcaseFunction convert) {
    ASSERT_FALSE(cases().empty()) << "could not run tr";
    Bytes buffer;
    std::size_t alignment = 0;
    for (const Case& c : cases()) {
        alignment = (alignment + 1) % 64;
        buffer.assign(alignment, 0x61);
        buffer.insert(buffer.end(), c.input.begin(), c.input.end());
        buffer.insert(buffer.end(), 64, 0x61);  // must stay untouched
        const std::uint64_t changed = convert(std::span<unsigned char>(buffer.data() + alignment, c.input.size()));
        EXPECT_EQ(changed, c.changed) << c.label;
        EXPECT_TRUE(
            std::equal(c.expected.begin(), c.expected.end(), buffer.begin() + static_cast<std::ptrdiff_t>(alignment)))
            << c.label;
        EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(alignment), 0x61),
                  static_cast<std::ptrdiff_t>(alignment))
            << c.label << ": bytes before the block changed";
        EXPECT_EQ(std::count(buffer.end() - 64, buffer.end(), 0x61), 64)
            << c.label << ": bytes after the block changed";
    }
}

class UpcaseKernelTest : public testing::TestWithParam<upcase::UpcaseKernel> {};

TEST_P(UpcaseKernelTest, MatchesTrOnEveryCase) {
    if (!GetParam().supported) GTEST_SKIP() << GetParam().name << " is not supported on this processor";
    expect_matches_tr(GetParam().convert);
}

INSTANTIATE_TEST_SUITE_P(Kernels, UpcaseKernelTest,
                         testing::ValuesIn(upcase::upcase_kernels().begin(), upcase::upcase_kernels().end()),
                         [](const testing::TestParamInfo<upcase::UpcaseKernel>& info) {
                             return std::string(info.param.name);
                         });

TEST(UpcaseBlock, MatchesTrOnEveryCase) { expect_matches_tr(upcase::upcase_block); }

TEST(UpcaseBlock, RunsTheFastestKernelThisProcessorSupports) {
    const upcase::UpcaseKernel& chosen = upcase::chosen_kernel();
    EXPECT_TRUE(chosen.supported) << chosen.name;
    // Fastest first: no kernel ahead of the chosen one can run here.
    for (const upcase::UpcaseKernel& kernel : upcase::upcase_kernels()) {
        if (&kernel == &chosen) break;
        EXPECT_FALSE(kernel.supported) << kernel.name << " would be faster than " << chosen.name;
    }
#if defined(__x86_64__)
    // SSE2 belongs to every x86-64 processor: the portable kernel never runs there.
    EXPECT_STRNE(chosen.name, "words");
#endif
}

#if defined(__x86_64__)
// The support flags come from the C library's record of the processor; the
// processor asked itself must agree.
TEST(UpcaseBlock, SupportIsWhatTheProcessorReports) {
    for (const upcase::UpcaseKernel& kernel : upcase::upcase_kernels()) {
        const std::string name = kernel.name;
        if (name == "avx2") {
            EXPECT_EQ(kernel.supported, __builtin_cpu_supports("avx2") != 0);
        } else if (name == "sse2") {
            EXPECT_EQ(kernel.supported, __builtin_cpu_supports("sse2") != 0);
        }
    }
}
#endif

#if defined(TARNOVAL_LIBC_CPU_FEATURES)
// A processor with AVX2 on a system that has not enabled it (the C
// library's record has it present, not active): its instructions are
// illegal there. Run by the entries that make it so (the C library's
// tunable; an emulated processor without XSAVE), which set
// TARNOVAL_TEST_AVX2_MASKED: a mask that did not take fails, not skips.
bool avx2_masked_here() {
    if (std::getenv("TARNOVAL_TEST_AVX2_MASKED") == nullptr) return false;
    return CPU_FEATURE_PRESENT(AVX2) != 0;
}

TEST(UpcaseMasked, ChoosesSse2WhereAvx2IsNotEnabled) {
    if (!avx2_masked_here()) GTEST_SKIP() << "run by the entries that mask AVX2, on a processor that has it";
    ASSERT_FALSE(CPU_FEATURE_ACTIVE(AVX2)) << "AVX2 is not masked here";
    EXPECT_STREQ(upcase::chosen_kernel().name, "sse2");
    expect_matches_tr(upcase::upcase_block);
}

// Where TARNOVAL_TEST_AVX2_ILLEGAL is set too (the emulated processor), the
// stand-in is shown faithful: the AVX2 kernel itself dies there.
TEST(UpcaseMaskedDeathTest, Avx2IsAnIllegalInstructionThere) {
    if (!avx2_masked_here() || std::getenv("TARNOVAL_TEST_AVX2_ILLEGAL") == nullptr) {
        GTEST_SKIP() << "run on the emulated processor without XSAVE";
    }
    const auto kernels = upcase::upcase_kernels();
    const auto avx2 = std::find_if(kernels.begin(), kernels.end(), [](const upcase::UpcaseKernel& kernel) {
        return std::string(kernel.name) == "avx2";
    });
    ASSERT_NE(avx2, kernels.end());
    Bytes bytes(256, 'a');
    EXPECT_EXIT(avx2->convert(bytes), testing::KilledBySignal(SIGILL), "");
}
#endif

}  // namespace
