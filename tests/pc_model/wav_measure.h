// Measures the tones in recorded speaker samples (for the speaker tests).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "pc_model/wav_recording.h"

namespace pc_model {

struct Tone {
    double hz;
    double ms;
};

// Splits samples into tones: runs of equal level are half periods; runs of
// about the same length make one tone, silence or a change of length ends
// it. Frequency from the mean run length, duration from the runs' sum.
inline std::vector<Tone> measure(const std::vector<std::int16_t>& samples) {
    std::vector<Tone> tones;
    std::size_t tone_samples = 0, tone_runs = 0;
    auto close_tone = [&] {
        if (tone_runs >= 2) {
            const double half_period = double(tone_samples) / double(tone_runs);
            tones.push_back({wav_sample_rate / (2 * half_period), 1000.0 * double(tone_samples) / wav_sample_rate});
        }
        tone_samples = tone_runs = 0;
    };
    for (std::size_t n = 0; n < samples.size();) {
        std::size_t end = n;
        while (end < samples.size() && samples[end] == samples[n]) ++end;
        const std::size_t run = end - n;
        if (samples[n] == 0) {
            close_tone();
        } else {
            const double mean = tone_runs > 0 ? double(tone_samples) / double(tone_runs) : double(run);
            if (std::fabs(double(run) - mean) > 0.1 * mean) close_tone();
            tone_samples += run;
            ++tone_runs;
        }
        n = end;
    }
    close_tone();
    return tones;
}

}  // namespace pc_model
