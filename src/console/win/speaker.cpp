// The speaker through Beep: a tone sounds for the wait that follows its
// tone_on, Beep(frequency, duration) with that wait's length. Beep blocks
// for the tone on Windows; where it returns early (no sound device) the
// rest of the tone's time is waited here, so that a tune keeps its
// length. No recording: TARNOVAL_SPEAKER_WAV is the Linux build's.
#include <windows.h>

#include "console/console.h"
#include "console/monotonic_clock.h"
#include "console/win/breaks.h"
#include "console/win/screen_buffer.h"

namespace console {
namespace {

unsigned sounding_hz = 0;

}  // namespace

void tone_on(unsigned hz) {
    present_now();
    sounding_hz = hz;
}

void tone_off() { sounding_hz = 0; }

void wait_ms(unsigned milliseconds) {
    present_now();
    const unsigned long long until = static_cast<unsigned long long>(coarse_ms()) + (milliseconds & 0xFFFF);
    // Beep's own range; a tone outside it is a silent wait.
    if (sounding_hz >= 37 && sounding_hz <= 32767 && !break_requested()) {
        ::Beep(sounding_hz, milliseconds & 0xFFFF);
    }
    for (;;) {
        const auto now = static_cast<unsigned long long>(coarse_ms());
        if (now >= until || break_requested()) return;
        wait_unless_break(static_cast<DWORD>(until - now));
    }
}

// Nothing is recorded on Windows, so nothing can land on the run's files.
void keep_recording_off(int) {}
void keep_recording_off_named(const char*) {}

}  // namespace console
