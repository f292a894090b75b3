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

// What each kind's terminfo entry lists of colours (colors: none, 8, 16
// or more) and of the cursor's visibility (civis), as infocmp shows it;
// a variant's name says its colours where the table has no row for it.
TEST(TerminalKinds, ColoursAndCursorVisibilityAsTheEntryLists) {
    const struct {
        std::string_view term;
        int colours;
        bool civis;
    } cases[] = {
        // clang-format off
        {"vt100", 0, false}, {"vt102", 0, false}, {"vt220", 0, true}, {"vt320", 0, true}, {"sun", 0, false},
        {"vt52", 0, false}, {"xterm-mono", 0, false}, {"linux-m", 0, true}, {"ansi-m", 0, false},
        {"linux", 8, true}, {"ansi", 8, false}, {"cons25", 8, false}, {"pcansi", 8, false}, {"wsvt25", 8, true},
        {"xterm", 8, true}, {"screen", 8, true}, {"tmux", 8, true}, {"rxvt", 8, true}, {"sun-color", 8, false},
        {"linux-16color", 16, true}, {"xterm-256color", 16, true}, {"screen-256color", 16, true},
        {"tmux-256color", 16, true}, {"rxvt-unicode-256color", 16, true}, {"xterm-direct", 16, true},
        {"vt52-256color", 0, false},  // a VT52 shows no colour whatever the name says
        // clang-format on
    };
    for (const auto& item : cases) {
        const TerminalKind kind = terminal_kind(item.term, CharacterSet::utf8);
        EXPECT_EQ(kind.colours, item.colours) << item.term;
        EXPECT_EQ(kind.cursor_visibility, item.civis) << item.term;
        // Every listed entry but the VT52's has am.
        EXPECT_EQ(kind.automatic_margins, kind.dialect != TerminalDialect::vt52) << item.term;
    }
}

// In a GNU screen window its own types are drawn on in place (its default
// setup ignores the alternate screen); nothing else changes there.
TEST(TerminalKinds, GnuScreensTypesDrawnInPlaceInItsWindows) {
    for (const std::string_view term : {"screen", "screen-256color", "screen.xterm-256color"}) {
        EXPECT_FALSE(terminal_kind(term, CharacterSet::utf8, true).alternate_screen) << term;
        EXPECT_TRUE(terminal_kind(term, CharacterSet::utf8, false).alternate_screen) << term;
    }
    EXPECT_TRUE(terminal_kind("xterm-256color", CharacterSet::utf8, true).alternate_screen);
    EXPECT_TRUE(terminal_kind("tmux-256color", CharacterSet::utf8, true).alternate_screen);
}

}  // namespace
}  // namespace pc_model
