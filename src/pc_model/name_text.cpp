/*
 * Splits the name into single ASCII bytes and whole runs of high bytes, picks one decoding for
 * each run, and passes every character through one filter that keeps controls out of the result.
 */
#include "pc_model/name_text.h"

#include <cstdint>

#include "pc_model/text_decoding.h"

namespace pc_model {
namespace {

bool is_c1(char32_t glyph) { return glyph >= 0x80 && glyph < 0xA0; }

}  // namespace

std::string render_name(std::string_view name, CharacterSet locale) {
    std::string shown;
    shown.reserve(name.size());
    const auto add = [&](char32_t glyph) { append_utf8(shown, is_c1(glyph) ? U'?' : screen_glyph(glyph)); };
    std::size_t at = 0;
    while (at < name.size()) {
        std::size_t end = at;
        while (end < name.size() && static_cast<std::uint8_t>(name[end]) >= 0x80) ++end;
        const std::string_view run = name.substr(at, end > at ? end - at : 1);
        bool valid = true;
        // One bad sequence hands the whole run to the other decoding; a length of 0 removes
        // nothing and ends the loop through valid.
        for (std::string_view rest = run; valid && !rest.empty();) {
            const std::size_t length = utf8_sequence_length(rest);
            valid = length > 0;
            rest.remove_prefix(length);
        }
        if (end == at || valid) {
            // ASCII, or a run as typed in UTF-8.
            for_each_character(run, add);
        } else {
            for (const char c : run) {
                const auto byte = static_cast<std::uint8_t>(c);
                const int character = character_of_byte(locale, byte);
                // In Latin-1 byte 0x85 gives the C1 character 0x85, which add turns into '?'.
                add(character >= 0 ? static_cast<char32_t>(character) : cp437_glyph(byte));
            }
        }
        at += run.size();
    }
    return shown;
}

}  // namespace pc_model
