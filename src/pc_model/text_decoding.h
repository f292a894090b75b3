// How the program's text becomes screen characters.
//
// The program's own texts hold code page 437 bytes (the frame, the bar),
// while names from the command line are UTF-8 as the user typed them. A
// maximal run of bytes 0x80-0xFF is therefore read as UTF-8 when the whole
// run is valid UTF-8, and byte by byte as code page 437 otherwise. The
// program's box and block characters never form valid UTF-8 runs (a frame
// edge starts with 0xC9/0xCC/0xC8 followed by 0xCD, which is no
// continuation byte); invalid bytes in a name show as their CP437 glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc_model {

// The Unicode character that code page 437 shows for `byte` (0x00 is a
// blank, 0x01-0x1F and 0x7F the PC's glyphs).
char32_t cp437_glyph(std::uint8_t byte);

// What the screen shows for `glyph`: a control character (0x00-0x1F, 0x7F)
// as the PC's glyph for it, every other character as it is.
inline char32_t screen_glyph(char32_t glyph) {
    return glyph < 0x20 || glyph == 0x7F ? cp437_glyph(static_cast<std::uint8_t>(glyph)) : glyph;
}

// The code page 437 byte for `glyph`, or -1 when the code page has none.
int cp437_byte(char32_t glyph);

// Length of the valid UTF-8 sequence at the start of `bytes` (1-4), or 0.
std::size_t utf8_sequence_length(std::string_view bytes);

// Writes the UTF-8 form of `glyph` to `out` and returns its length (1-4).
std::size_t encode_utf8(char32_t glyph, char out[4]);
void append_utf8(std::string& out, char32_t glyph);

// Calls `emit(char32_t)` for each character of `text` by the rule above;
// ASCII bytes (control bytes too) are passed as they are.
template <typename Emit>
void for_each_character(std::string_view text, Emit&& emit) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte < 0x80) {
            emit(static_cast<char32_t>(byte));
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && static_cast<std::uint8_t>(text[end]) >= 0x80) ++end;
        std::string_view run = text.substr(at, end - at);
        bool valid = true;
        for (std::string_view rest = run; !rest.empty();) {
            const std::size_t length = utf8_sequence_length(rest);
            if (length == 0) {
                valid = false;
                break;
            }
            rest.remove_prefix(length);
        }
        if (valid) {
            while (!run.empty()) {
                const std::size_t length = utf8_sequence_length(run);
                auto lead = static_cast<std::uint8_t>(run[0]);
                char32_t glyph = length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
                for (std::size_t k = 1; k < length; ++k)
                    glyph = (glyph << 6) | (static_cast<std::uint8_t>(run[k]) & 0x3Fu);
                emit(glyph);
                run.remove_prefix(length);
            }
        } else {
            for (const char c : run) emit(cp437_glyph(static_cast<std::uint8_t>(c)));
        }
        at = end;
    }
}

}  // namespace pc_model
