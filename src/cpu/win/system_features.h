// What the processor offers and the system has enabled, on Windows: the
// processor asked through cpuid, and for AVX2 also the register state the
// system saves and restores (XCR0, read with XGETBV where the processor
// says the system has turned XSAVE on): an AVX2 instruction is illegal
// where the system has not enabled the YMM state. The SSE instructions use
// only the XMM state, which every 64-bit Windows enables.
// IsProcessorFeaturePresent would answer too, but a Windows 10 that
// predates a feature's constant answers no for it.
#pragma once

#if defined(__x86_64__)

#include <cpuid.h>

namespace cpu {

namespace system_detail {

// What the answers rest on.
struct Registers {
    unsigned leaf1_ecx = 0;
    unsigned leaf1_edx = 0;
    unsigned leaf7_ebx = 0;
    unsigned long long xcr0 = 0;  // 0 where XGETBV may not run
};

inline Registers read_registers() {
    Registers registers;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx) == 0) return registers;
    registers.leaf1_ecx = ecx;
    registers.leaf1_edx = edx;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) registers.leaf7_ebx = ebx;
    if ((registers.leaf1_ecx & bit_OSXSAVE) != 0) {  // else XGETBV itself is illegal
        unsigned low = 0, high = 0;
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        registers.xcr0 = (static_cast<unsigned long long>(high) << 32) | low;
    }
    return registers;
}

inline bool sse2_usable(const Registers& registers) { return (registers.leaf1_edx & bit_SSE2) != 0; }

// XCR0's bits 1 and 2: the system saves the XMM and YMM state.
inline bool avx2_usable(const Registers& registers) {
    return (registers.leaf1_ecx & bit_OSXSAVE) != 0 && (registers.xcr0 & 0x6) == 0x6 &&
           (registers.leaf1_ecx & bit_AVX) != 0 && (registers.leaf7_ebx & bit_AVX2) != 0;
}

}  // namespace system_detail

inline bool has_sse2() { return system_detail::sse2_usable(system_detail::read_registers()); }
inline bool has_avx2() { return system_detail::avx2_usable(system_detail::read_registers()); }

}  // namespace cpu

#endif
