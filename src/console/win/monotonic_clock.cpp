// The performance counter: monotonic, unmoved by the wall clock.
#include "console/monotonic_clock.h"

#include <windows.h>

namespace console {
namespace {

std::uint64_t ticks_to(std::uint64_t per_second) {
    static LARGE_INTEGER frequency{};
    if (frequency.QuadPart == 0) ::QueryPerformanceFrequency(&frequency);  // never fails from Windows XP on
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
    const auto frequency_hz = static_cast<std::uint64_t>(frequency.QuadPart);
    // Whole seconds and the rest apart: a product of the whole count overflows.
    return ticks / frequency_hz * per_second + ticks % frequency_hz * per_second / frequency_hz;
}

}  // namespace

long long coarse_ms() { return static_cast<long long>(ticks_to(1000)); }

std::uint64_t now_us() { return ticks_to(1000000); }

}  // namespace console
