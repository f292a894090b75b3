// The built-in list of terminal types: each listed type and its variants
// (a "-" and anything after it) lack the alternate screen, and nothing
// that merely begins with a listed type's letters does; the one type
// that reads no ANSI sequences shows ASCII only.
#include <gtest/gtest.h>

#include <string_view>

#include "pc_model/terminal_kinds.h"

namespace pc_model {
namespace {

TEST(TerminalKinds, AlternateScreenAndDialectByType) {
    constexpr bool none = false;  // no alternate screen
    constexpr bool has = true;
    constexpr TerminalDialect ansi = TerminalDialect::ansi;
    constexpr TerminalDialect vt52 = TerminalDialect::vt52;
    const struct {
        std::string_view term;
        bool alternate;
        TerminalDialect dialect;
    } cases[] = {
        // clang-format off
        // The listed types and their variants.
        {"linux", none, ansi}, {"linux-16color", none, ansi}, {"linux-m", none, ansi}, {"linux-vt", none, ansi},
        {"vt52", none, vt52}, {"vt52-basic", none, vt52},
        {"vt100", none, ansi}, {"vt100-am", none, ansi}, {"vt100-nav", none, ansi},
        {"vt102", none, ansi}, {"vt102-nsgr", none, ansi}, {"vt220", none, ansi}, {"vt220-8bit", none, ansi},
        {"vt320", none, ansi}, {"vt320-nam", none, ansi}, {"vt420", none, ansi}, {"vt420-w", none, ansi},
        {"ansi", none, ansi}, {"ansi-m", none, ansi}, {"ansi-color-3", none, ansi},
        {"cons25", none, ansi}, {"cons25-m", none, ansi}, {"sun", none, ansi}, {"sun-color", none, ansi},
        {"pcansi", none, ansi}, {"pcansi-m", none, ansi}, {"wsvt25", none, ansi}, {"wsvt25-m", none, ansi},
        // Ordinary ones.
        {"xterm", has, ansi}, {"xterm-256color", has, ansi}, {"screen", has, ansi}, {"tmux-256color", has, ansi},
        {"rxvt-unicode", has, ansi},
        // A listed type's letters, then more.
        {"linuxterm", has, ansi}, {"vt1000", has, ansi}, {"vt2200", has, ansi}, {"vt100x", has, ansi},
        {"vt520", has, ansi}, {"vt52x", has, ansi}, {"ansible", has, ansi}, {"sunset", has, ansi},
        {"cons250", has, ansi}, {"pcansix", has, ansi},
        // A listed type's beginning, none at all.
        {"linu", has, ansi}, {"vt10", has, ansi}, {"vt5", has, ansi}, {"vt", has, ansi}, {"an", has, ansi},
        {"", has, ansi},
        // One inside another name; names are case-sensitive.
        {"xterm-linux", has, ansi}, {"screen.linux", has, ansi}, {"my-vt100", has, ansi}, {"my-vt52", has, ansi},
        {"LINUX", has, ansi}, {"VT100", has, ansi}, {"VT52", has, ansi},
        // clang-format on
    };
    for (const auto& item : cases) {
        const TerminalKind kind = terminal_kind(item.term, CharacterSet::latin1);
        EXPECT_EQ(kind.alternate_screen, item.alternate) << item.term;
        EXPECT_EQ(kind.dialect, item.dialect) << item.term;
        // The locale's set, except where the terminal shows ASCII only.
        EXPECT_EQ(kind.character_set, item.dialect == vt52 ? CharacterSet::ascii : CharacterSet::latin1) << item.term;
    }
}

}  // namespace
}  // namespace pc_model
