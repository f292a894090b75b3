#include "pc_model/key_decoding.h"

#include <cstring>

#include "pc_model/text_decoding.h"

namespace pc_model {
namespace {

struct Sequence {
    const char* bytes;  // after the ESC
    int scan;
};

// xterm, VT220, rxvt and Linux console forms.
// Laid out by hand: a row for each family of keys.
// clang-format off
constexpr Sequence sequences[] = {
    {"[A", 0x48},   {"[B", 0x50},   {"[C", 0x4D},   {"[D", 0x4B},   {"[H", 0x47},   {"[F", 0x4F},
    {"OA", 0x48},   {"OB", 0x50},   {"OC", 0x4D},   {"OD", 0x4B},   {"OH", 0x47},   {"OF", 0x4F},
    {"[1~", 0x47},  {"[2~", 0x52},  {"[3~", 0x53},  {"[4~", 0x4F},  {"[5~", 0x49},  {"[6~", 0x51},
    {"[7~", 0x47},  {"[8~", 0x4F},  {"OP", 0x3B},   {"OQ", 0x3C},   {"OR", 0x3D},   {"OS", 0x3E},
    {"[11~", 0x3B}, {"[12~", 0x3C}, {"[13~", 0x3D}, {"[14~", 0x3E}, {"[15~", 0x3F}, {"[17~", 0x40},
    {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44}, {"[23~", 0x85}, {"[24~", 0x86},
    {"[[A", 0x3B},  {"[[B", 0x3C},  {"[[C", 0x3D},  {"[[D", 0x3E},  {"[[E", 0x3F},
};
// clang-format on

void drop(KeyboardState& state, std::size_t count) {
    std::memmove(state.bytes, state.bytes + count, state.length - count);
    state.length -= count;
}

// Length of the escape sequence at the start (ESC included), or 0 when it
// is not complete yet. CSI: ESC [ parameters final; SS3: ESC O x; the Linux
// console's F1-F5: ESC [ [ x.
std::size_t sequence_length(const unsigned char* bytes, std::size_t length) {
    if (length < 2) return 0;
    if (bytes[1] == 'O') return length >= 3 ? 3 : 0;
    if (bytes[1] != '[') return 1;
    if (length >= 3 && bytes[2] == '[') return length >= 4 ? 4 : 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (bytes[k] >= 0x40 && bytes[k] <= 0x7E) return k + 1;
    }
    return 0;
}

// The scan code of a sequence; modifiers (ESC [ 1 ; 5 A) are ignored.
int scan_code(const unsigned char* bytes, std::size_t length) {
    char plain[16];
    std::size_t used = 0;
    for (std::size_t k = 1; k < length && used + 1 < sizeof plain; ++k) {
        if (bytes[k] == ';') {
            // drop the modifier up to the final byte
            while (k + 1 < length && bytes[k + 1] >= '0' && bytes[k + 1] <= '9') ++k;
            continue;
        }
        plain[used++] = static_cast<char>(bytes[k]);
    }
    plain[used] = '\0';
    // "[1A" (a modifier dropped from "[1;5A") reads as "[A".
    if (used == 3 && plain[0] == '[' && plain[1] == '1' && plain[2] != '~') {
        plain[1] = plain[2];
        plain[2] = '\0';
    }
    for (const Sequence& sequence : sequences) {
        if (std::strcmp(sequence.bytes, plain) == 0) return sequence.scan;
    }
    return -1;
}

}  // namespace

void keyboard_feed(KeyboardState& state, std::string_view bytes) {
    for (const char byte : bytes) {
        if (state.length == sizeof state.bytes) return;  // nobody types that fast
        state.bytes[state.length++] = static_cast<unsigned char>(byte);
    }
}

int keyboard_take(KeyboardState& state, bool complete) {
    if (state.pending_scan >= 0) {
        const int scan = state.pending_scan;
        state.pending_scan = -1;
        return scan;
    }
    if (state.length == 0) return -1;
    const unsigned char first = state.bytes[0];
    if (first == 0x1B) {
        std::size_t length = sequence_length(state.bytes, state.length);
        if (length == 0) {
            if (!complete) return -1;
            length = state.length == 1 ? 1 : state.length;
        }
        const int scan = length > 1 ? scan_code(state.bytes, length) : -1;
        if (length == 1) {
            drop(state, 1);  // a lone ESC, or ESC before an ordinary key (Alt+key)
            return 0x1B;
        }
        drop(state, length);
        if (scan < 0) return 0x1B;
        state.pending_scan = scan;
        return 0;
    }
    if (first < 0x80) {
        drop(state, 1);
        return first;
    }
    const std::string_view rest(reinterpret_cast<const char*>(state.bytes), state.length);
    const std::size_t length = utf8_sequence_length(rest);
    if (length == 0) {
        // Not UTF-8: wait for the rest of a sequence, else take the byte.
        const bool may_grow = first >= 0xC2 && first <= 0xF4 && state.length < 4;
        if (may_grow && !complete) return -1;
        drop(state, 1);
        return first;
    }
    char32_t glyph = 0;
    for_each_character(rest.substr(0, length), [&](char32_t decoded) { glyph = decoded; });
    drop(state, length);
    const int code = cp437_byte(glyph);
    return code >= 0 ? code : '?';
}

}  // namespace pc_model
