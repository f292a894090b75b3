#include "pc_model/character_set.h"

#include "pc_model/text_decoding.h"

namespace pc_model {
namespace {

// 0x80 to 0x9F count as well: sent as single Latin bytes they are control codes, 0x9B opening an
// escape sequence as ESC [ does.
bool is_control(char32_t glyph) { return glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0); }

// Upper case without the locale: codeset names come in either case.
bool same_name(std::string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        char c = name[k];
        // Folds the given name alone, so the wanted name must be in upper case to match.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != wanted[k]) return false;
    }
    return true;
}

// What an ASCII terminal gets for a character it lacks: the box-drawing
// lines as + - = |, blocks and shades as #, anything else as ?.
constexpr char32_t horizontal_lines[] = {0x2500, 0x2501, 0x2504, 0x2505, 0x2508, 0x2509, 0x254C, 0x254D};
constexpr char32_t vertical_lines[] = {0x2502, 0x2503, 0x2506, 0x2507, 0x250A, 0x250B, 0x254E, 0x254F, 0x2551};

template <std::size_t size>
bool listed(const char32_t (&list)[size], char32_t glyph) {
    for (const char32_t entry : list) {
        if (entry == glyph) return true;
    }
    return false;
}

char ascii_stand_in(char32_t glyph) {
    if (glyph >= 0x2500 && glyph <= 0x257F) {
        if (listed(horizontal_lines, glyph)) return '-';
        if (glyph == 0x2550) return '=';
        if (listed(vertical_lines, glyph)) return '|';
        return '+';  // corners, tees and crossings
    }
    if ((glyph >= 0x2580 && glyph <= 0x259F) || glyph == 0x25A0) return '#';
    return '?';
}

// ISO-8859-15 replaces eight characters of ISO-8859-1.
constexpr char32_t latin9_changed[][2] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// The euro sign 0x20AC gives 0xA4, while the character 0xA4 itself gives -1, because that byte now
// shows the euro.
int latin9_byte(char32_t glyph) {
    for (const auto& pair : latin9_changed) {
        if (pair[1] == glyph) return static_cast<int>(pair[0]);
        if (pair[0] == glyph) return -1;
    }
    return glyph >= 0xA0 && glyph <= 0xFF ? static_cast<int>(glyph) : -1;
}

}  // namespace

CharacterSet character_set_named(std::string_view codeset, bool c_locale) {
    // Decided before the codeset is looked at, whatever it names.
    if (c_locale) return CharacterSet::utf8;
    if (same_name(codeset, "UTF-8") || same_name(codeset, "UTF8")) return CharacterSet::utf8;
    if (same_name(codeset, "ISO-8859-1") || same_name(codeset, "ISO8859-1")) return CharacterSet::latin1;
    if (same_name(codeset, "ISO-8859-15") || same_name(codeset, "ISO8859-15")) return CharacterSet::latin9;
    return CharacterSet::ascii;
}

// Returns -1 for UTF-8 and ASCII, even for bytes below 0x80.
int character_of_byte(CharacterSet set, unsigned char byte) {
    if (set == CharacterSet::latin1) return byte;
    if (set != CharacterSet::latin9) return -1;
    for (const auto& pair : latin9_changed) {
        if (pair[0] == byte) return static_cast<int>(pair[1]);
    }
    return byte;
}

// Returns the number of bytes put in out and adds no terminating null. Control characters, newline
// included, become a question mark in every set.
std::size_t encode_glyph(CharacterSet set, char32_t glyph, char out[4]) {
    if (is_control(glyph)) {
        out[0] = '?';
        return 1;
    }
    if (glyph < 0x80) {
        out[0] = static_cast<char>(glyph);
        return 1;
    }
    int byte = -1;
    switch (set) {
        case CharacterSet::utf8:
            return encode_utf8(glyph, out);
        case CharacterSet::latin1:
            if (glyph <= 0xFF) byte = static_cast<int>(glyph);
            break;
        case CharacterSet::latin9:
            byte = latin9_byte(glyph);
            break;
        case CharacterSet::ascii:
            break;
    }
    out[0] = byte >= 0 ? static_cast<char>(byte) : ascii_stand_in(glyph);
    return 1;
}

void append_glyph(std::string& out, CharacterSet set, char32_t glyph) {
    char bytes[4];
    // The bytes are filled in while the arguments are evaluated, before append reads them.
    out.append(bytes, encode_glyph(set, glyph, bytes));
}

}  // namespace pc_model
