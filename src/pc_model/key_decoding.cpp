#include "pc_model/key_decoding.h"

#include <cstring>

#include "pc_model/text_decoding.h"

namespace pc_model {
namespace {

// The PC's scan codes of one key: alone, with Shift, Ctrl and Alt.
struct Codes {
    int plain, shift, ctrl, alt;
};

constexpr Codes up{0x48, 0x48, 0x8D, 0x98}, down{0x50, 0x50, 0x91, 0xA0}, left{0x4B, 0x4B, 0x73, 0x9B},
    right{0x4D, 0x4D, 0x74, 0x9D}, home{0x47, 0x47, 0x77, 0x97}, end{0x4F, 0x4F, 0x75, 0x9F},
    page_up{0x49, 0x49, 0x84, 0x99}, page_down{0x51, 0x51, 0x76, 0xA1}, insert{0x52, 0x52, 0x92, 0xA2},
    del{0x53, 0x53, 0x93, 0xA3}, f1{0x3B, 0x54, 0x5E, 0x68}, f2{0x3C, 0x55, 0x5F, 0x69}, f3{0x3D, 0x56, 0x60, 0x6A},
    f4{0x3E, 0x57, 0x61, 0x6B}, f5{0x3F, 0x58, 0x62, 0x6C}, f6{0x40, 0x59, 0x63, 0x6D}, f7{0x41, 0x5A, 0x64, 0x6E},
    f8{0x42, 0x5B, 0x65, 0x6F}, f9{0x43, 0x5C, 0x66, 0x70}, f10{0x44, 0x5D, 0x67, 0x71}, f11{0x85, 0x87, 0x89, 0x8B},
    f12{0x86, 0x88, 0x8A, 0x8C}, shift_tab{0x0F, 0x0F, 0x0F, 0x0F};

struct Sequence {
    const char* bytes;  // after the ESC, without a modifier
    Codes codes;
};

// xterm, VT220, rxvt and Linux console forms; "[P" to "[S" are xterm's
// F1 to F4 with a modifier ("[1;5P").
// Laid out by hand: a row for each family of keys.
// clang-format off
constexpr Sequence sequences[] = {
    {"[A", up},      {"[B", down},    {"[C", right},   {"[D", left},    {"[H", home},      {"[F", end},
    {"OA", up},      {"OB", down},    {"OC", right},   {"OD", left},    {"OH", home},      {"OF", end},
    {"[1~", home},   {"[2~", insert}, {"[3~", del},    {"[4~", end},    {"[5~", page_up},  {"[6~", page_down},
    {"[7~", home},   {"[8~", end},    {"OP", f1},      {"OQ", f2},      {"OR", f3},        {"OS", f4},
    {"[P", f1},      {"[Q", f2},      {"[R", f3},      {"[S", f4},      {"[Z", shift_tab},
    {"[11~", f1},    {"[12~", f2},    {"[13~", f3},    {"[14~", f4},    {"[15~", f5},      {"[17~", f6},
    {"[18~", f7},    {"[19~", f8},    {"[20~", f9},    {"[21~", f10},   {"[23~", f11},     {"[24~", f12},
    {"[[A", f1},     {"[[B", f2},     {"[[C", f3},     {"[[D", f4},     {"[[E", f5},
};
// clang-format on

// Alt with a letter: the PC's scan code of the letter's key, from 'a'.
constexpr unsigned char letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The PC's code for Alt with `byte`, or -1 when the PC has none.
int alt_code(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z') return letter_scan[byte - 'a'];
    if (byte >= 'A' && byte <= 'Z') return letter_scan[byte - 'A'];
    if (byte >= '1' && byte <= '9') return 0x78 + (byte - '1');
    if (byte == '0') return 0x81;
    return -1;
}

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
    if (bytes[1] != '[') return alt_code(bytes[1]) >= 0 ? 2 : 1;
    if (length >= 3 && bytes[2] == '[') return length >= 4 ? 4 : 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (bytes[k] >= 0x40 && bytes[k] <= 0x7E) return k + 1;
    }
    return 0;
}

// The scan code of a sequence (ESC included). A modifier (xterm's
// ESC [ 1 ; 5 A: 2 Shift, 3 Alt, 5 Ctrl, more for several, of which Ctrl
// counts first, then Alt) picks that form's code; ESC and a letter or a
// digit is Alt with it.
int scan_code(const unsigned char* bytes, std::size_t length) {
    if (length == 2) return alt_code(bytes[1]);
    char plain[16];
    std::size_t used = 0;
    int modifier = 1;
    for (std::size_t k = 1; k < length && used + 1 < sizeof plain; ++k) {
        if (bytes[k] == ';') {
            // the modifier, up to the final byte
            modifier = 0;
            while (k + 1 < length && bytes[k + 1] >= '0' && bytes[k + 1] <= '9') {
                modifier = modifier * 10 + (bytes[++k] - '0');
                if (modifier > 99) modifier = 99;
            }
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
    const int held = modifier > 1 ? modifier - 1 : 0;  // bits: 1 Shift, 2 Alt, 4 Ctrl
    for (const Sequence& sequence : sequences) {
        if (std::strcmp(sequence.bytes, plain) != 0) continue;
        const Codes& codes = sequence.codes;
        return (held & 4) ? codes.ctrl : (held & 2) ? codes.alt : (held & 1) ? codes.shift : codes.plain;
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
            drop(state, 1);  // a lone ESC, or ESC before a key the PC has no Alt code for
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
