// Measures the tones in recorded speaker samples (for the speaker tests).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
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
// Two tones that meet in the same level read as one run: only for tones
// apart (measure_wav tells them by the recording's cue points).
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

// The tones of a whole WAV file as the recording writes it: one tone from
// each cue point to the next where the samples sound, for as long as that
// is; its frequency from the half periods inside it (the first and last
// may be cut by the change). Empty for a file that is not such a recording.
inline std::vector<Tone> measure_wav(const std::string& file) {
    auto u32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int k = 3; k >= 0; --k) value = value << 8 | std::uint8_t(file[at + std::size_t(k)]);
        return value;
    };
    std::vector<std::int16_t> samples;
    std::vector<std::size_t> cues;
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return {};
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::string id = file.substr(at, 4);
        const std::size_t size = u32(at + 4), body = at + 8;
        if (body + size > file.size()) return {};
        if (id == "data") {
            for (std::size_t n = 0; n + 1 < size; n += 2) {
                samples.push_back(std::int16_t(std::uint8_t(file[body + n]) | std::uint8_t(file[body + n + 1]) << 8));
            }
        } else if (id == "cue " && size >= 4) {
            for (std::size_t k = 0; k < u32(body) && body + 4 + 24 * (k + 1) <= body + size; ++k) {
                cues.push_back(u32(body + 4 + 24 * k + 20));
            }
        }
        at = body + size + (size & 1);
    }
    std::vector<Tone> tones;
    cues.push_back(samples.size());
    for (std::size_t k = 0; k + 1 < cues.size(); ++k) {
        const std::size_t from = cues[k], to = std::min(cues[k + 1], samples.size());
        if (from >= to || samples[from] == 0) continue;  // no time, or silence
        std::vector<std::size_t> runs;
        for (std::size_t n = from; n < to;) {
            std::size_t end = n;
            while (end < to && samples[end] == samples[n]) ++end;
            runs.push_back(end - n);
            n = end;
        }
        double inside = 0;
        for (std::size_t r = 1; r + 1 < runs.size(); ++r) inside += double(runs[r]);
        const double half_period = runs.size() > 2 ? inside / double(runs.size() - 2) : double(to - from);
        tones.push_back({wav_sample_rate / (2 * half_period), 1000.0 * double(to - from) / wav_sample_rate});
    }
    return tones;
}

}  // namespace pc_model
