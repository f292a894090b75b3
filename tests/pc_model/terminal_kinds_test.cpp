// The built-in list of terminal types without an alternate screen: each
// listed type and its variants (a "-" and anything after it), and nothing
// that merely begins with a listed type's letters.
#include <gtest/gtest.h>

#include <string_view>

#include "pc_model/terminal_kinds.h"

namespace pc_model {
namespace {

TEST(TerminalKinds, ListedTypesAndTheirVariantsHaveNoAlternateScreen) {
    for (const std::string_view term :
         {"linux",     "linux-16color", "linux-m",   "linux-vt",   "vt52",     "vt52-basic",   "vt100",
          "vt100-am",  "vt100-nav",     "vt102",     "vt102-nsgr", "vt220",    "vt220-8bit",   "vt320",
          "vt320-nam", "vt420",         "vt420-w",   "ansi",       "ansi-m",   "ansi-color-3", "cons25",
          "cons25-m",  "sun",           "sun-color", "pcansi",     "pcansi-m", "wsvt25",       "wsvt25-m"}) {
        EXPECT_FALSE(has_alternate_screen(term)) << term;
    }
}

TEST(TerminalKinds, EveryOtherTypeHasOne) {
    // clang-format off
    const std::string_view others[] = {
        "xterm", "xterm-256color", "screen", "tmux-256color", "rxvt-unicode",          // ordinary ones
        "linuxterm", "vt1000", "vt2200", "vt100x", "ansible", "sunset", "cons250",     // a listed type's letters,
        "pcansix",                                                                     // then more
        "linu", "vt10", "vt", "an", "",                                                // a listed type's beginning
        "xterm-linux", "screen.linux", "my-vt100",                                     // one inside another name
        "LINUX", "VT100",                                                              // names are case-sensitive
    };
    // clang-format on
    for (const std::string_view term : others) EXPECT_TRUE(has_alternate_screen(term)) << term;
}

}  // namespace
}  // namespace pc_model
