// The conversion of a block of bytes: a to z become A to Z, every other
// byte stays. This is the one place where a byte is converted.
#pragma once

#include <cstdint>
#include <span>

namespace upcase {

// Converts `bytes` in place and returns how many were changed. Runs the
// fastest kernel this processor supports (chosen once, at the first call).
std::uint64_t upcase_block(std::span<unsigned char> bytes);

}  // namespace upcase
