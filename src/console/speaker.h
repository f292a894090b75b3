// The speaker's end (internal to src/console; the tones are in console.h).
#pragma once

namespace console {

// Silences it and writes the recording (at leave).
void finish_speaker();

}  // namespace console
