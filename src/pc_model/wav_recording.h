// A recording of what the speaker played: the moments it changed, turned
// into a WAV file (mono, 16-bit PCM) of square waves at the timer's
// frequency, silence while off, with a cue point at every change. Bounded:
// changes past the limit, and audio past a minute, are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc_model {

struct SpeakerChange {
    std::uint64_t time_us;  // any clock, microseconds
    std::uint32_t divisor;  // 0: silent
};

struct WavRecording {
    std::vector<SpeakerChange> changes;
};

inline constexpr unsigned wav_sample_rate = 44100;

// Records a change of the sounding divisor (repeats are ignored; the
// recording starts at the first tone).
void wav_record(WavRecording& recording, std::uint64_t time_us, std::uint32_t divisor);
// The samples from the first tone to the last change.
std::vector<std::int16_t> wav_samples(const WavRecording& recording);
// A whole WAV file: RIFF header, the samples, then a cue chunk with a point
// at every change, so that a tone can be told from the next one whatever
// the phase its wave ends in.
std::string wav_file(const WavRecording& recording);

}  // namespace pc_model
