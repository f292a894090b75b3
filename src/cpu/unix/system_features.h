// What the processor offers and the system has enabled, on Linux: read
// from what the C library's loader found out at start (its "active"
// features, which the kernel has enabled). Asking the processor again (cpuid,
// also behind __builtin_cpu_supports, whose runtime asks at every start,
// used or not) leaves a virtual machine for the hypervisor each time, some
// 10 us apiece. An older C library without that record is asked the old way.
#pragma once

#if defined(__x86_64__)

#if __has_include(<sys/platform/x86.h>)
// The header's inline functions return C's _Bool, which clang's C++ lacks.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#define TARNOVAL_BOOL_FOR_HEADER 1
#endif
#include <sys/platform/x86.h>
#ifdef TARNOVAL_BOOL_FOR_HEADER
#undef _Bool
#undef TARNOVAL_BOOL_FOR_HEADER
#endif
#define TARNOVAL_LIBC_CPU_FEATURES 1
#endif

namespace cpu {

inline bool has_sse2() {
#ifdef TARNOVAL_LIBC_CPU_FEATURES
    return CPU_FEATURE_ACTIVE(SSE2);
#else
    return __builtin_cpu_supports("sse2") != 0;
#endif
}

inline bool has_avx2() {
#ifdef TARNOVAL_LIBC_CPU_FEATURES
    return CPU_FEATURE_ACTIVE(AVX2);
#else
    return __builtin_cpu_supports("avx2") != 0;
#endif
}

}  // namespace cpu

#endif
