// A name as the messages show it: no byte of it a control, in any locale;
// the bytes of an 8-bit locale's set as its characters there.
#include <gtest/gtest.h>

#include <string_view>

#include "pc_model/name_text.h"

namespace pc_model {
namespace {

TEST(NameText, NoControlAndTheLocalesOwnCharacters) {
    const struct {
        std::string_view name;
        CharacterSet locale;
        std::string_view shown;
    } cases[] = {
        {"plain name.txt", CharacterSet::utf8, "plain name.txt"},
        {"a\x1b[2Jb\a", CharacterSet::utf8, "a\u2190[2Jb\u2022"},  // ESC ←, BEL •
        {"cr\rlf\ntab\tbs\b", CharacterSet::utf8, "cr\u266alf\u25d9tab\u25cbbs\u25d8"},
        {"\x01\x1f\x7f", CharacterSet::ascii, "\u263a\u25bc\u2302"},  // the glyphs, whatever the set
        {"caf\xc3\xa9", CharacterSet::utf8, "caf\u00e9"},             // UTF-8 as typed
        {"caf\xc3\xa9", CharacterSet::latin1, "caf\u00e9"},
        {"c1\xc2\x9b", CharacterSet::utf8, "c1?"},       // a C1 control in UTF-8
        {"caf\xe9", CharacterSet::latin1, "caf\u00e9"},  // the locale's own byte
        {"caf\xe9", CharacterSet::utf8, "caf\u0398"},    // not UTF-8: the PC's glyph
        {"c1\x9b", CharacterSet::latin1, "c1?"},         // a C1 byte of Latin-1
        {"c1\x9b", CharacterSet::utf8, "c1\u00a2"},
        {"euro \xa4", CharacterSet::latin9, "euro \u20ac"},  // Latin-9's own
        {"euro \xa4", CharacterSet::latin1, "euro \u00a4"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(render_name(item.name, item.locale), item.shown) << item.name;
    }
}

}  // namespace
}  // namespace pc_model
