// The speaker (internal to src/console): the tones, the waits between
// them, and the recording kept off the run's files. speaker.cpp defines
// console.h's speaker operations (tone_on, tone_off, wait_ms,
// keep_recording_off, keep_recording_off_named).
#pragma once

namespace console {

// Silences it and writes the recording (at leave). When it was not written
// (the caller says so): its path, and the errno of the failure, or 0 when
// it names a file of the run. A path of nullptr: written, or nothing to write.
struct UnwrittenRecording {
    const char* path = nullptr;
    int error = 0;
};
UnwrittenRecording finish_speaker();

}  // namespace console
