// The processor's features on Windows: AVX2 counts only where the system
// has enabled its register state, and the answers agree with the system's
// own (IsProcessorFeaturePresent), which the kernels' choice follows.
#include <windows.h>

#include <cpuid.h>

#include <string>

#include <gtest/gtest.h>

#include "cpu/cpu_features.h"
#include "upcase/upcase_kernels.h"

namespace {

using cpu::system_detail::Registers;

constexpr unsigned leaf1_all = bit_OSXSAVE | bit_AVX;
constexpr unsigned leaf7_all = bit_AVX2;

// A processor with AVX2 on a system that has or has not turned on XSAVE
// and the XMM and YMM state (XCR0 bits 1 and 2).
TEST(SystemFeatures, Avx2OnlyWhereTheSystemEnabledItsState) {
    struct Case {
        const char* label;
        Registers registers;
        bool avx2;
    };
    const Case cases[] = {
        {"all enabled", {leaf1_all, bit_SSE2, leaf7_all, 0x7}, true},
        {"AVX-512 state too", {leaf1_all, bit_SSE2, leaf7_all, 0xe7}, true},
        {"XSAVE off (no OSXSAVE)", {leaf1_all & ~bit_OSXSAVE, bit_SSE2, leaf7_all, 0}, false},
        {"YMM state not enabled", {leaf1_all, bit_SSE2, leaf7_all, 0x3}, false},
        {"XMM state not enabled", {leaf1_all, bit_SSE2, leaf7_all, 0x5}, false},
        {"no AVX", {leaf1_all & ~bit_AVX, bit_SSE2, leaf7_all, 0x7}, false},
        {"no AVX2", {leaf1_all, bit_SSE2, leaf7_all & ~bit_AVX2, 0x7}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(cpu::system_detail::avx2_usable(c.registers), c.avx2) << c.label;
}

// The system's own answer, where it knows the feature: wine does; a
// Windows 10 older than a feature's constant answers no for it, so only a
// yes for AVX2 and a no for AVX (which says that the YMM state is off) are
// held to.
TEST(SystemFeatures, AgreeWithTheSystemsOwnAnswer) {
    EXPECT_EQ(cpu::has_sse2(), IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0);
    if (IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != 0) {
        EXPECT_TRUE(cpu::has_avx2());
    }
    if (IsProcessorFeaturePresent(PF_AVX_INSTRUCTIONS_AVAILABLE) == 0) {
        EXPECT_FALSE(cpu::has_avx2());
    }
}

// The kernel's choice follows: the conversion takes AVX2 exactly where it
// is usable.
TEST(SystemFeatures, TheKernelsChoiceFollows) {
    EXPECT_EQ(std::string(upcase::chosen_kernel().name), cpu::has_avx2() ? "avx2" : "sse2");
}

}  // namespace
