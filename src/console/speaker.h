// The speaker (internal to src/console): the tones, the waits between
// them, and the recording kept off the run's files. console.h's speaker
// operations come here.
#pragma once

namespace console {

void speaker_on(unsigned hz);
void speaker_off();
// Returns early when a break is pending.
void speaker_wait(unsigned milliseconds);
// The recording is never written onto the file open on `fd`, nor onto the
// file `path` names (by identity, now and at the end).
void keep_recording_off_file(int fd);
void keep_recording_off_path(const char* path);
// Silences it and writes the recording (at leave). Returns the recording's
// path when it was not written because that is a file of the run (the
// caller says so), else nullptr.
const char* finish_speaker();

}  // namespace console
