// The console's monotonic clock: a change of the wall clock moves nothing
// the console times (frames, foreground checks, tones).
#pragma once

#include <cstdint>

namespace console {

// Milliseconds, cheap and to a few milliseconds: paces frames and checks.
long long coarse_ms();
// Microseconds: times the speaker's tones and their recording.
std::uint64_t now_us();

}  // namespace console
