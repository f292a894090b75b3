// Async-signal-safe: constant data, and functions that write into the
// caller's buffer without the C library's formatting.
#include "pc_model/terminal_sequences.h"

namespace pc_model {
namespace {

// A number in decimal; at most five digits, a terminal's row or column.
std::size_t put_number(char* to, int number) {
    char digits[5];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < sizeof digits);
    for (std::size_t i = 0; i < count; ++i) to[i] = digits[count - 1 - i];
    return count;
}

// ESC [ row ; column H, both from 1 and in decimal.
std::size_t put_ansi_address(char* to, int row, int column) {
    std::size_t used = 0;
    to[used++] = '\x1b';
    to[used++] = '[';
    used += put_number(to + used, row + 1);
    to[used++] = ';';
    used += put_number(to + used, column + 1);
    to[used++] = 'H';
    return used;
}

// ESC Y, then row and column from 0, each plus 32.
std::size_t put_vt52_address(char* to, int row, int column) {
    to[0] = '\x1b';
    to[1] = 'Y';
    to[2] = static_cast<char>(32 + row);
    to[3] = static_cast<char>(32 + column);
    return 4;
}

// PC colour order (blue 1, green 2, cyan 3, red 4, magenta 5, brown 6)
// against ANSI's (red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// SGR: reset, then blink, the foreground (bright from 90, or bold and the
// colour where only eight are listed) and the background where they are
// not the terminal's own.
std::size_t put_sgr(char* to, Attribute attribute, int colours) {
    std::size_t used = 0;
    for (const char c : std::string_view("\x1b[0")) to[used++] = c;
    if (attribute & 0x80) {
        to[used++] = ';';
        to[used++] = '5';
    }
    if (!(attribute & default_foreground)) {
        const int foreground = attribute & 0x0F;
        const bool bright = (foreground & 8) != 0;
        if (bright && colours < 16) {
            to[used++] = ';';
            to[used++] = '1';
        }
        to[used++] = ';';
        to[used++] = bright && colours >= 16 ? '9' : '3';
        to[used++] = static_cast<char>('0' + ansi_colour[foreground & 7]);
    }
    if (!(attribute & default_background)) {
        to[used++] = ';';
        to[used++] = '4';
        to[used++] = static_cast<char>('0' + ansi_colour[(attribute >> 4) & 7]);
    }
    to[used++] = 'm';
    return used;
}

// Indexed by TerminalDialect.
constexpr TerminalSequences dialects[] = {
    // ansi: ANSI X3.64 and the xterm private modes (cursor, alternate screen).
    {"\x1b[0m\x1b[H\x1b[2J", "\x1b[0m", "\x1b[?25h", "\x1b[?25l", "\x1b[?1049h", "\x1b[?1049l", "\x1b[J",
     put_ansi_address, put_sgr},
    // vt52: its own addressing and clear; no attributes, no cursor
    // visibility, no alternate screen.
    {"\x1bH\x1bJ", "", "", "", "", "", "\x1bJ", put_vt52_address, nullptr},
};

}  // namespace

const TerminalSequences& terminal_sequences(TerminalDialect dialect) {
    return dialects[static_cast<std::size_t>(dialect)];
}

}  // namespace pc_model
