// What the processor offers and the system has enabled, for the choice of a
// kernel: an instruction set counts only where both hold. Each system
// answers in a folder of its own (unix/, win/), which CMake puts on the
// include path; this face takes the one it chose.
#pragma once

#if defined(__x86_64__)
namespace cpu {

inline bool has_sse2();
inline bool has_avx2();

}  // namespace cpu
#endif

#include "system_features.h"
