#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pc_model/speaker_ports.h"
#include "pc_model/wav_recording.h"
#include "wav_measure.h"

namespace pc_model {
namespace {

TEST(SpeakerPorts, ToneOnFromSilenceSetsTheGateAndTheMode) {
    SpeakerPorts ports;
    speaker_tone_on(ports, 100);
    EXPECT_EQ(ports.port_61 & 3, 3);
    EXPECT_EQ(ports.control_word, 0xB6);
    EXPECT_EQ(ports.control_writes, 1u);
    EXPECT_EQ(sounding_divisor(ports), 11931u);
    // While sounding: a new count only, no control word.
    speaker_tone_on(ports, 50);
    EXPECT_EQ(ports.control_writes, 1u);
    EXPECT_EQ(sounding_divisor(ports), 23863u);
    speaker_tone_off(ports);
    EXPECT_EQ(ports.port_61 & 3, 0);
    EXPECT_EQ(sounding_divisor(ports), 0u);
    speaker_tone_on(ports, 1000);
    EXPECT_EQ(ports.control_writes, 2u);
    EXPECT_EQ(sounding_divisor(ports), 1193u);
}

TEST(SpeakerPorts, EighteenHertzOrLessChangesNothing) {
    SpeakerPorts ports;
    for (const unsigned hz : {0u, 1u, 18u, 65536u, 65536u + 18u}) {  // requests are 16 bits
        speaker_tone_on(ports, hz);
        EXPECT_EQ(sounding_divisor(ports), 0u) << hz;
    }
    EXPECT_EQ(ports.control_writes, 0u);
    speaker_tone_on(ports, 19);
    EXPECT_EQ(sounding_divisor(ports), 62799u);
    for (const unsigned hz : {0u, 18u}) {
        speaker_tone_on(ports, hz);
        EXPECT_EQ(sounding_divisor(ports), 62799u) << hz;  // the tone sounds on unchanged
    }
    speaker_tone_on(ports, 65535);
    EXPECT_EQ(sounding_divisor(ports), 18u);
}

TEST(SpeakerPorts, GateBitsAlreadySetSkipTheControlWord) {
    SpeakerPorts ports;
    port_write(ports, 0x61, 0x01);  // one bit set: not both clear
    speaker_tone_on(ports, 100);
    EXPECT_EQ(ports.control_writes, 0u);
    EXPECT_EQ(ports.port_61, 0x01);  // the gate stays half open: silent
    EXPECT_EQ(sounding_divisor(ports), 0u);
}

TEST(WavRecording, SquareWavesAtTheTimerFrequencyForTheirDurations) {
    WavRecording recording;
    // The exit beep: 100 Hz for 100 ms, 50 Hz for 50 ms, 100 Hz for 100 ms.
    wav_record(recording, 5'000'000, 11931);
    wav_record(recording, 5'100'000, 0);
    wav_record(recording, 5'100'000, 23863);
    wav_record(recording, 5'150'000, 0);
    wav_record(recording, 5'150'500, 11931);
    wav_record(recording, 5'250'500, 0);
    const std::vector<std::int16_t> samples = wav_samples(recording);
    EXPECT_NEAR(samples.size(), 0.2505 * wav_sample_rate, 2);
    const std::vector<Tone> tones = measure(samples);
    ASSERT_EQ(tones.size(), 3u);
    const double expected_hz[] = {1193181.0 / 11931, 1193181.0 / 23863, 1193181.0 / 11931};
    const double expected_ms[] = {100, 50, 100};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(tones[k].hz, expected_hz[k], 0.5) << k;
        EXPECT_NEAR(tones[k].ms, expected_ms[k], 1.0) << k;
    }
    // Silence while off.
    const std::size_t gap = static_cast<std::size_t>(0.1502 * wav_sample_rate);
    EXPECT_EQ(samples[gap], 0);
}

TEST(WavRecording, FileHeaderDescribesMonoPcm) {
    WavRecording recording;
    wav_record(recording, 0, 0);  // silence before the first tone is not kept
    wav_record(recording, 1000, 1193);
    wav_record(recording, 11000, 0);
    const std::string file = wav_file(recording);
    ASSERT_GE(file.size(), 44u);
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(file[at])) | std::uint32_t(std::uint8_t(file[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(file[at + 2])) << 16 | std::uint32_t(std::uint8_t(file[at + 3])) << 24;
    };
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(20) & 0xFFFF, 1u);      // PCM
    EXPECT_EQ(u32(20) >> 16, 1u);         // mono
    EXPECT_EQ(u32(24), wav_sample_rate);  // at least 8 kHz
    EXPECT_EQ(u32(34) & 0xFFFF, 16u);     // bits per sample
    EXPECT_EQ(u32(40), 2u * 441u);        // 10 ms of samples
    EXPECT_EQ(u32(4), file.size() - 8);
    EXPECT_EQ(file.substr(44 + 2 * 441, 4), "cue ");  // the samples, then the cue points
}

}  // namespace
}  // namespace pc_model
