// Every SHA-256 kernel against the FIPS 180-4 examples and against the
// portable kernel, over lengths on and around the 64-byte block and the
// 56-byte padding limit, at every alignment and fed in uneven pieces.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "cpu/cpu_features.h"
#include "seal/sha256.h"
#include "seal/sha256_kernels.h"

namespace seal::sha256 {
// Names the kernel in test output.
void PrintTo(const Kernel& kernel, std::ostream* out) { *out << kernel.name; }
}  // namespace seal::sha256

namespace {

using seal::sha256::Kernel;
using Bytes = std::vector<unsigned char>;

// Gives 64 lower-case digits, the form in which the expected digests are written and sha256sum
// prints, so results compare as plain text.
std::string hex(const std::array<unsigned char, 32>& digest) {
    std::string text;
    // Two digits and the terminating zero that snprintf writes.
    char pair[3];
    for (unsigned char byte : digest) {
        // The width of 2 keeps leading zeros: byte 0x0a gives "0a", not "a".
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// The digest of `bytes` fed with `compress` in pieces of the given sizes
// (cycled; all at once when empty).
std::array<unsigned char, 32> digest(seal::sha256::CompressFunction compress, std::span<const unsigned char> bytes,
                                     const std::vector<std::size_t>& pieces = {}) {
    seal::sha256::Context context;
    seal::sha256::init_with(context, compress);
    if (pieces.empty()) {
        seal::sha256::update(context, bytes);
    } else {
        std::size_t next = 0;
        while (!bytes.empty()) {
            // The last piece is cut to what is left: "abc" with pieces 1, 63 goes in as 1 and 2
            // bytes. Sizes must not be zero, as a zero piece makes no progress. An empty message
            // never enters the loop, so finish then follows init_with directly.
            const std::size_t take = std::min(pieces[next++ % pieces.size()], bytes.size());
            seal::sha256::update(context, bytes.first(take));
            bytes = bytes.subspan(take);
        }
    }
    return seal::sha256::finish(context);
}

// The view borrows the text, which must outlive it.
std::span<const unsigned char> as_bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

class Sha256KernelTest : public testing::TestWithParam<Kernel> {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a kernel whose instructions the
        // processor lacks is never called.
        if (!GetParam().supported) GTEST_SKIP() << GetParam().name << " is not supported on this processor";
    }
};

TEST_P(Sha256KernelTest, GivesTheStandardsExampleDigests) {
    struct Example {
        std::string message;
        const char* digest;
    };
    const Example examples[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Example& example : examples) {
        const auto bytes = as_bytes(example.message);
        EXPECT_EQ(hex(digest(GetParam().compress, bytes)), example.digest) << example.message.size() << " bytes";
        // The pieces start at offsets 0, 1, 64, 71 and 135: one fills a begun block exactly, one
        // leaves 7 bytes over, and later ones start inside a block and run across its end. A round
        // is 264 bytes, so the next one starts 8 bytes further into a block.
        EXPECT_EQ(hex(digest(GetParam().compress, bytes, {1, 63, 7, 64, 129})), example.digest)
            << example.message.size() << " bytes in pieces";
    }
}

TEST_P(Sha256KernelTest, MatchesThePortableKernelAtEveryLengthAndAlignment) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(15);
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 300; ++length) lengths.push_back(length);
    for (std::size_t edge : {4096u, 65536u, 110616u, 1u << 20}) {
        // Delta 0 adds the edge twice; the second run has other bytes and another offset.
        for (std::size_t delta : {0u, 1u, 8u, 9u, 63u, 64u, 65u}) {
            lengths.push_back(edge - delta);
            lengths.push_back(edge + delta);
        }
    }
    lengths.push_back((3u << 20) + 55);
    Bytes buffer;
    std::size_t alignment = 0;
    for (std::size_t length : lengths) {
        alignment = (alignment + 1) % 16;
        // Resizing can move the buffer, so the span is made afterwards. The bytes ahead of the
        // message are filled at random too.
        buffer.resize(alignment + length);
        for (unsigned char& byte : buffer) byte = static_cast<unsigned char>(random());
        const std::span<const unsigned char> message(buffer.data() + alignment, length);
        const auto expected = hex(digest(seal::sha256::compress_portable, message));
        EXPECT_EQ(hex(digest(GetParam().compress, message)), expected) << length << " bytes at offset " << alignment;
        // Only the lengths up to 300 get here, the next smallest being 4096 - 65 = 4031. The first
        // piece is 1 to 7 bytes, never zero: length 300 gives pieces of 7, 55 and 1.
        if (length < 1000) {
            EXPECT_EQ(hex(digest(GetParam().compress, message, {length % 7 + 1, 55, 1})), expected)
                << length << " bytes in pieces";
        }
    }
}

// Lengths where the padding changes shape (55 bytes still take the length
// in the same block, 56 do not; 64 fill a block; 119 fill two but the
// length), against sha256sum on the same bytes.
TEST_P(Sha256KernelTest, MatchesSha256sumWhereThePaddingChangesShape) {
    for (const std::size_t length : {55u, 56u, 63u, 64u, 119u}) {
        Bytes message(length);
        // The values wrap at 256: k = 7 gives 270, stored as 14.
        for (std::size_t k = 0; k < length; ++k) message[k] = static_cast<unsigned char>(k * 37 + 11);
        // A writable array, because mkstemp replaces the X's in place and the commands below use
        // the resulting name.
        char path[] = "/tmp/sha256_test.XXXXXX";
        const int fd = ::mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, message.data(), length), static_cast<ssize_t>(length));
        ::close(fd);
        FILE* tool = ::popen(("sha256sum " + std::string(path)).c_str(), "r");
        ASSERT_NE(tool, nullptr);
        // One byte more than is read, so the zeroed last one ends the string.
        char line[65] = {};
        // The digest is the first 64 characters of the output; the file name after it is left
        // unread.
        const std::size_t got = std::fread(line, 1, 64, tool);
        ::pclose(tool);
        ::unlink(path);
        // popen succeeds once the shell starts, so a missing sha256sum shows up only here, as a
        // short read.
        ASSERT_EQ(got, 64u) << "no digest from sha256sum";
        EXPECT_EQ(hex(digest(GetParam().compress, message)), std::string(line)) << length << " bytes";
        // The first two pieces stop at 55 bytes and the third crosses 56; length 56 goes in as 1,
        // 54 and 1.
        EXPECT_EQ(hex(digest(GetParam().compress, message, {1, 54, 2})), std::string(line))
            << length << " bytes in pieces";
    }
}

// The kernel's name becomes part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kernels, Sha256KernelTest,
                         testing::ValuesIn(seal::sha256::kernels().begin(), seal::sha256::kernels().end()),
                         [](const testing::TestParamInfo<Kernel>& info) { return std::string(info.param.name); });

// The kernel chosen at the start is one this processor runs, and the
// digest it gives is right.
TEST(Sha256, ChoosesAKernelThisProcessorRunsAndItsDigestIsRight) {
    seal::sha256::Context context;
    seal::sha256::init(context);
    bool runs_here = false;
    for (const Kernel& kernel : seal::sha256::kernels()) {
        runs_here = runs_here || (kernel.supported && kernel.compress == context.compress);
    }
    EXPECT_TRUE(runs_here);
    seal::sha256::update(context, as_bytes("abc"));
    EXPECT_EQ(hex(seal::sha256::finish(context)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

#if defined(__x86_64__)
// The program asks the C library's record of the processor; the processor
// asked itself must agree.
TEST(Sha256, X86SupportIsWhatTheProcessorReports) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    ASSERT_NE(__get_cpuid(1, &eax, &ebx, &ecx, &edx), 0);
    const bool ssse3_and_sse41 = (ecx & bit_SSSE3) != 0 && (ecx & bit_SSE4_1) != 0;
    ASSERT_NE(__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx), 0);
    EXPECT_EQ(seal::sha256::x86_sha_supported(), ssse3_and_sse41 && (ebx & bit_SHA) != 0);
}
#endif

#if defined(TARNOVAL_LIBC_CPU_FEATURES)
// The SHA kernel runs SSSE3 and SSE4.1 instructions too. Run by the entries
// that mask one of them through the C library's tunable (present, not
// active; TARNOVAL_TEST_MASKED names it): the portable kernel runs then.
TEST(Sha256Masked, LeavesTheShaKernelWhereAFeatureItUsesIsMasked) {
    const char* masked = std::getenv("TARNOVAL_TEST_MASKED");
    if (masked == nullptr) GTEST_SKIP() << "run by the masked entries";
    if (CPU_FEATURE_ACTIVE(SHA) == 0) GTEST_SKIP() << "no SHA extensions on this processor";
    const bool ssse3 = std::string_view(masked) == "SSSE3";
    const bool present = ssse3 ? CPU_FEATURE_PRESENT(SSSE3) != 0 : CPU_FEATURE_PRESENT(SSE4_1) != 0;
    const bool active = ssse3 ? CPU_FEATURE_ACTIVE(SSSE3) != 0 : CPU_FEATURE_ACTIVE(SSE4_1) != 0;
    ASSERT_TRUE(present && !active) << masked << " is not masked here";
    EXPECT_FALSE(seal::sha256::x86_sha_supported());
    seal::sha256::Context context;
    seal::sha256::init(context);
    EXPECT_NE(context.compress, &seal::sha256::compress_x86_sha);
    seal::sha256::update(context, as_bytes("abc"));
    EXPECT_EQ(hex(seal::sha256::finish(context)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
#endif

}  // namespace
