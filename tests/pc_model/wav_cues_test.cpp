// Tones told apart by the recording's cue points, whatever the phase in
// which one ends and the next begins.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc_model/wav_recording.h"
#include "wav_measure.h"

namespace pc_model {
namespace {

constexpr std::uint32_t divisor_100 = 11931, divisor_50 = 23863;

// The exit beep as the speaker plays it, from `start_us`: each tone switched
// off and the next set in the same microsecond, the 50 Hz one lasting
// `middle_us`.
WavRecording beep(std::uint64_t start_us, std::uint64_t middle_us) {
    WavRecording recording;
    std::uint64_t t = start_us;
    wav_record(recording, t, divisor_100);
    t += 100'000;
    wav_record(recording, t, 0);
    wav_record(recording, t, divisor_50);
    t += middle_us;
    wav_record(recording, t, 0);
    wav_record(recording, t, divisor_100);
    t += 100'000;
    wav_record(recording, t, 0);
    return recording;
}

TEST(WavCues, EachToneFromItsChangeToTheNext) {
    // 50 ms of 50 Hz ends high, as the next tone begins: the two waves meet
    // in one level. Cut short, exact and long by under a half period, the
    // middle tone reads as long as it sounded, and its neighbours stay whole.
    for (const std::uint64_t middle_us : {45'000u, 49'977u, 50'000u, 50'023u, 51'000u, 59'000u}) {
        const std::vector<Tone> tones = measure_wav(wav_file(beep(7'000'000, middle_us)));
        ASSERT_EQ(tones.size(), 3u) << middle_us;
        const double expected_ms[] = {100, middle_us / 1000.0, 100};
        const double expected_hz[] = {1193181.0 / divisor_100, 1193181.0 / divisor_50, 1193181.0 / divisor_100};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(tones[k].ms, expected_ms[k], 1000.0 / wav_sample_rate) << middle_us << " tone " << k;
            EXPECT_NEAR(tones[k].hz, expected_hz[k], 0.5) << middle_us << " tone " << k;
        }
    }
}

TEST(WavCues, SilenceBetweenTonesIsNoTone) {
    WavRecording recording;
    wav_record(recording, 0, divisor_100);
    wav_record(recording, 30'000, 0);
    wav_record(recording, 50'000, divisor_100);  // the same tone again, after 20 ms of silence
    wav_record(recording, 80'000, 0);
    const std::vector<Tone> tones = measure_wav(wav_file(recording));
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_NEAR(tones[0].ms, 30, 0.05);
    EXPECT_NEAR(tones[1].ms, 30, 0.05);
}

TEST(WavCues, OnePointAtEveryChangeAfterTheSamples) {
    const WavRecording recording = beep(0, 50'000);
    const std::string file = wav_file(recording);
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(file[at])) | std::uint32_t(std::uint8_t(file[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(file[at + 2])) << 16 | std::uint32_t(std::uint8_t(file[at + 3])) << 24;
    };
    const std::size_t cue = 44 + u32(40);  // the samples first, as a plain reader expects them
    ASSERT_EQ(file.substr(cue, 4), "cue ");
    ASSERT_EQ(u32(cue + 8), recording.changes.size());
    EXPECT_EQ(u32(cue + 4), 4 + 24 * recording.changes.size());
    EXPECT_EQ(file.size(), cue + 8 + u32(cue + 4));
    EXPECT_EQ(u32(4), file.size() - 8);
    const std::uint32_t at[] = {0, 4410, 4410, 6615, 6615, 11025};
    for (std::size_t k = 0; k < recording.changes.size(); ++k) {
        EXPECT_EQ(u32(cue + 12 + 24 * k + 20), at[k]) << k;
        EXPECT_EQ(file.substr(cue + 12 + 24 * k + 8, 4), "data") << k;
    }
}

}  // namespace
}  // namespace pc_model
