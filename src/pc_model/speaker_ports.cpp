/*
 * Port writes are decoded into a small record of the timer and gate, and the tone functions issue
 * such writes rather than set the record themselves. A count arrives as two writes to port 0x42,
 * so high_byte_next carries the state between them.
 */
#include "pc_model/speaker_ports.h"

namespace pc_model {

void port_write(SpeakerPorts& ports, std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x43:
            ports.control_word = value;
            ++ports.control_writes;
            // The top two bits pick the channel: 0xB6 >> 6 is 2. Resetting the byte order keeps a
            // half-written count from pairing with the next one.
            if ((value >> 6) == 2) {  // channel 2: a new mode waits for a new count
                ports.high_byte_next = false;
                ports.divisor = 0;
            }
            break;
        case 0x42:
            if (!ports.high_byte_next) {
                ports.low_byte = value;
                ports.high_byte_next = true;
            } else {
                const std::uint32_t count = ports.low_byte | (static_cast<std::uint32_t>(value) << 8);
                ports.divisor = count == 0 ? 65536 : count;
                ports.high_byte_next = false;
            }
            break;
        case 0x61:
            ports.port_61 = value;
            break;
        default:
            break;
    }
}

std::uint32_t sounding_divisor(const SpeakerPorts& ports) { return (ports.port_61 & 3) == 3 ? ports.divisor : 0; }

void speaker_tone_on(SpeakerPorts& ports, unsigned hz) {
    const unsigned frequency = hz & 0xFFFF;  // the request is 16 bits wide
    // At 18 Hz the count would be 66287, too big for 16 bits; 19 Hz gives 62799. This also rules
    // out division by zero.
    if (frequency <= 18) return;
    const std::uint32_t divisor = timer_hz / frequency;
    if ((ports.port_61 & 3) == 0) {
        port_write(ports, 0x61, static_cast<std::uint8_t>(ports.port_61 | 3));
        port_write(ports, 0x43, 0xB6);
    }
    // For 1000 Hz the count is 1193, sent as 0xA9, then 0x04.
    port_write(ports, 0x42, static_cast<std::uint8_t>(divisor & 0xFF));
    port_write(ports, 0x42, static_cast<std::uint8_t>((divisor >> 8) & 0xFF));
}

void speaker_tone_off(SpeakerPorts& ports) { port_write(ports, 0x61, static_cast<std::uint8_t>(ports.port_61 & ~3)); }

}  // namespace pc_model
