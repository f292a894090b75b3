/*
 * Checks which character set a codeset name selects and which bytes glyphs become in that set. Two
 * tests call the selection and the encoder directly. The last follows the whole path: printed
 * bytes become glyphs in a ScreenModel, and render_frame encodes them in the character set held by
 * the TerminalView.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc_model/character_set.h"
#include "pc_model/presenter.h"
#include "pc_model/text_decoding.h"

namespace pc_model {
namespace {

// append_glyph adds to the string it is given, so starting from an empty one leaves exactly this
// glyph's bytes to compare.
std::string encoded(CharacterSet set, char32_t glyph) {
    std::string bytes;
    append_glyph(bytes, set, glyph);
    return bytes;
}

TEST(CharacterSetTest, ChosenFromTheCodesetAndCGetsUtf8) {
    // The flag decides here: the same codeset name with false gives ascii below.
    EXPECT_EQ(character_set_named("ANSI_X3.4-1968", true), CharacterSet::utf8);
    EXPECT_EQ(character_set_named("UTF-8", false), CharacterSet::utf8);
    EXPECT_EQ(character_set_named("utf8", false), CharacterSet::utf8);
    EXPECT_EQ(character_set_named("ISO-8859-1", false), CharacterSet::latin1);
    EXPECT_EQ(character_set_named("ISO-8859-15", false), CharacterSet::latin9);
    EXPECT_EQ(character_set_named("ANSI_X3.4-1968", false), CharacterSet::ascii);
    EXPECT_EQ(character_set_named("KOI8-R", false), CharacterSet::ascii);
}

TEST(CharacterSetTest, EachSetGetsItsOwnBytesOrAPlainStandIn) {
    struct Case {
        char32_t glyph;
        const char* utf8;
        const char* latin1;
        const char* latin9;
        const char* ascii;
    };
    // Byte 0xA4 is the currency sign in Latin-1 but the euro sign in Latin-9, so each set must
    // replace the other's glyph instead of sending that byte.
    const Case cases[] = {
        {U'A', "A", "A", "A", "A"},
        {U'\u00E9', "\xC3\xA9", "\xE9", "\xE9", "?"},   // a name's e-acute
        {U'\u00A4', "\xC2\xA4", "\xA4", "?", "?"},      // not in ISO-8859-15
        {U'\u20AC', "\xE2\x82\xAC", "?", "\xA4", "?"},  // only in ISO-8859-15
        {U'\u2554', "\xE2\x95\x94", "+", "+", "+"},     // frame corner
        {U'\u2550', "\xE2\x95\x90", "=", "=", "="},     // frame top
        {U'\u2551', "\xE2\x95\x91", "|", "|", "|"},     // frame side
        {U'\u2564', "\xE2\x95\xA4", "+", "+", "+"},     // scale mark
        {U'\u2500', "\xE2\x94\x80", "-", "-", "-"},
        {U'\u2588', "\xE2\x96\x88", "#", "#", "#"},  // bar cell
        {U'\u263A', "\xE2\x98\xBA", "?", "?", "?"},
        {U'\x1B', "?", "?", "?", "?"},  // never a control
        {U'\x7F', "?", "?", "?", "?"},
        {U'\u009B', "?", "?", "?", "?"},  // C1: CSI on many terminals
        {U'\u0090', "?", "?", "?", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.glyph));
        EXPECT_EQ(encoded(CharacterSet::utf8, c.glyph), c.utf8);
        EXPECT_EQ(encoded(CharacterSet::latin1, c.glyph), c.latin1);
        EXPECT_EQ(encoded(CharacterSet::latin9, c.glyph), c.latin9);
        EXPECT_EQ(encoded(CharacterSet::ascii, c.glyph), c.ascii);
    }
}

// What the frame of the progress screen sends to a Latin-1 terminal: no
// byte from 0x80 to 0x9F anywhere, the frame in ASCII.
TEST(CharacterSetTest, ProgressFrameOnALatin1TerminalHoldsNoC1Byte) {
    auto model = std::make_unique<ScreenModel>();
    auto view = std::make_unique<TerminalView>();
    model_reset(*model);
    view_resize(*view, 80, 25);
    view->character_set = CharacterSet::latin1;
    // One string mixes CP437 frame bytes with a UTF-8 name: 0xC9 becomes U+2554 and is sent as +,
    // while 0xC3 0xAF becomes U+00EF and is sent as the single byte 0xEF.
    model_print(*model, "\xC9\xCD\xCD\xD1\xCD\xBB\n\xBA\xDB\xDB  \xBA\n\xC8\xCD\xCD\xCF\xCD\xBC\nna\xC3\xAFve\n");
    std::string frame;
    render_frame(*model, *view, true, frame);
    for (const char byte : frame) {
        // Where char is signed, 0x9B would be negative and slip past the range check without this
        // cast.
        const auto value = static_cast<unsigned char>(byte);
        EXPECT_FALSE(value >= 0x80 && value < 0xA0) << static_cast<unsigned>(value);
    }
    // Matches only if the row's cells are sent in one run, with no cursor move or colour sequence
    // between them.
    EXPECT_NE(frame.find("+==+=+"), std::string::npos);
    EXPECT_NE(frame.find("|##  |"), std::string::npos);
    EXPECT_NE(frame.find("na\xEFve"), std::string::npos);  // the name as Latin-1 shows it
}

}  // namespace
}  // namespace pc_model
