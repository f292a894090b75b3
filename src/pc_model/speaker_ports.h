// The PC speaker as the program drives it: timer channel 2 (ports 0x42,
// 0x43) and the speaker gate bits 0-1 of port 0x61. A small state machine
// so that what a tone request does to the ports can be checked.
#pragma once

#include <cstdint>

namespace pc_model {

inline constexpr std::uint32_t timer_hz = 1193181;

struct SpeakerPorts {
    std::uint8_t port_61 = 0;
    std::uint8_t control_word = 0;  // last byte written to port 0x43
    unsigned control_writes = 0;
    bool high_byte_next = false;  // channel 2 takes low, then high byte
    std::uint8_t low_byte = 0;
    std::uint32_t divisor = 0;  // loaded count, 0 while none is
};

void port_write(SpeakerPorts& ports, std::uint16_t port, std::uint8_t value);
// The tone it sounds: timer divisor (65536 for a count of 0), or 0 when
// the speaker is silent.
std::uint32_t sounding_divisor(const SpeakerPorts& ports);

// 18 Hz or less does nothing. Else channel 2 gets 1193181 / Hz, low then
// high byte; if gate bits 0 and 1 are both clear, they are set and control
// word 0xB6 (channel 2, low/high, square wave) is written first.
void speaker_tone_on(SpeakerPorts& ports, unsigned hz);
// Gate bits 0 and 1 cleared.
void speaker_tone_off(SpeakerPorts& ports);

}  // namespace pc_model
