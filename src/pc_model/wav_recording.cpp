#include "pc_model/wav_recording.h"

#include "pc_model/speaker_ports.h"

namespace pc_model {
namespace {

constexpr std::size_t max_changes = 4096;
constexpr std::uint64_t max_samples = 60ull * wav_sample_rate;
constexpr std::int16_t amplitude = 8000;

void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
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
    const std::uint64_t start = changes.front().time_us;
    for (std::size_t k = 0; k + 1 < changes.size(); ++k) {
        const std::uint64_t from = (changes[k].time_us - start) * wav_sample_rate / 1000000;
        std::uint64_t to = (changes[k + 1].time_us - start) * wav_sample_rate / 1000000;
        if (to > max_samples) to = max_samples;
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
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string file = "RIFF";
    put_le(file, 36 + data_bytes, 4);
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
    return file;
}

}  // namespace pc_model
