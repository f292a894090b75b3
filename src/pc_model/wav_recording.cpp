/*
 * Speaker changes are collected as time and divisor pairs, then rendered as samples and packed
 * into a WAV image. Recording filters the changes, so neighbours in the list differ and the first
 * one is a tone. Samples and cue points both take their positions from sample_offset, which keeps
 * each cue on the sample where its change begins.
 */
#include "pc_model/wav_recording.h"

#include "pc_model/speaker_ports.h"

namespace pc_model {
namespace {

constexpr std::size_t max_changes = 4096;
constexpr std::uint64_t max_samples = 60ull * wav_sample_rate;
constexpr std::int16_t amplitude = 8000;

// Lowest byte first, as RIFF needs on any host: the value 16 in 4 bytes becomes 10 00 00 00 in
// hex.
void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// The sample at which change `k` falls.
std::uint64_t sample_offset(const std::vector<SpeakerChange>& changes, std::size_t k) {
    // Multiplying before dividing keeps the fraction: 500000 microseconds after the first change
    // is sample 22050. Times must not run backwards, since the unsigned difference would wrap.
    const std::uint64_t at = (changes[k].time_us - changes.front().time_us) * wav_sample_rate / 1000000;
    return at < max_samples ? at : max_samples;
}

// Where each change falls in the samples (a change past the minute at its end).
std::vector<std::uint32_t> cue_offsets(const WavRecording& recording) {
    std::vector<std::uint32_t> offsets;
    for (std::size_t k = 0; k < recording.changes.size(); ++k) {
        offsets.push_back(static_cast<std::uint32_t>(sample_offset(recording.changes, k)));
    }
    return offsets;
}

}  // namespace

void wav_record(WavRecording& recording, std::uint64_t time_us, std::uint32_t divisor) {
    auto& changes = recording.changes;
    if (changes.empty() && divisor == 0) return;
    if (!changes.empty() && changes.back().divisor == divisor) return;
    if (changes.size() >= max_changes) return;
    changes.push_back({time_us, divisor});
}

std::vector<std::int16_t> wav_samples(const WavRecording& recording) {
    std::vector<std::int16_t> samples;
    const auto& changes = recording.changes;
    if (changes.empty()) return samples;
    // Each change lasts until the next one, so the last only marks the end and adds no samples; a
    // lone change gives none.
    for (std::size_t k = 0; k + 1 < changes.size(); ++k) {
        const std::uint64_t from = sample_offset(changes, k);
        const std::uint64_t to = sample_offset(changes, k + 1);
        const std::uint32_t divisor = changes[k].divisor;
        for (std::uint64_t n = from; n < to; ++n) {
            if (divisor == 0) {
                samples.push_back(0);
                continue;
            }
            // Timer ticks since this tone began; the output is high for the
            // first half of each period (mode 3).
            const std::uint64_t ticks = (n - from) * timer_hz / wav_sample_rate;
            samples.push_back(ticks % divisor < divisor / 2 ? amplitude : static_cast<std::int16_t>(-amplitude));
        }
    }
    return samples;
}

std::string wav_file(const WavRecording& recording) {
    const std::vector<std::int16_t> samples = wav_samples(recording);
    const std::vector<std::uint32_t> cues = cue_offsets(recording);
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    // Four bytes for the count of points, then 24 for each point's six fields.
    const auto cue_bytes = static_cast<std::uint32_t>(4 + 24 * cues.size());
    std::string file = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 covers the form type, the format chunk
    // and the data header, 8 the cue header.
    put_le(file, 36 + data_bytes + 8 + cue_bytes, 4);
    file += "WAVEfmt ";
    put_le(file, 16, 4);
    put_le(file, 1, 2);  // PCM
    put_le(file, 1, 2);  // mono
    put_le(file, wav_sample_rate, 4);
    put_le(file, wav_sample_rate * 2, 4);
    put_le(file, 2, 2);
    put_le(file, 16, 2);
    file += "data";
    put_le(file, data_bytes, 4);
    for (const std::int16_t sample : samples) put_le(file, static_cast<std::uint16_t>(sample), 2);
    file += "cue ";
    put_le(file, cue_bytes, 4);
    put_le(file, static_cast<std::uint32_t>(cues.size()), 4);
    for (std::size_t k = 0; k < cues.size(); ++k) {
        put_le(file, static_cast<std::uint32_t>(k + 1), 4);  // point id
        put_le(file, cues[k], 4);                            // play position
        file += "data";                                      // in the data chunk,
        put_le(file, 0, 4);                                  // which is the only one
        put_le(file, 0, 4);                                  // (PCM: no blocks)
        put_le(file, cues[k], 4);                            // the sample
    }
    return file;
}

}  // namespace pc_model
