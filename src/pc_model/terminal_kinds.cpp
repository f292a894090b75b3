#include "pc_model/terminal_kinds.h"

namespace pc_model {
namespace {

// A terminal type and its variants ("base-..."): what it lacks.
struct Listed {
    std::string_view base;
    bool alternate_screen;
    TerminalDialect dialect;
    bool ascii_only;
    int colours;  // as the entry's colors, 16 for 16 or more
    bool cursor_visibility;
    bool automatic_margins;
};

constexpr TerminalDialect ansi = TerminalDialect::ansi;

// A row a kind, checked against its terminfo entry (infocmp): no smcup
// for all but the last, which differs from the default only in lacking
// colours and civis. All but vt52 address the cursor the ANSI way.
// Laid out by hand: a column a capability.
// clang-format off
constexpr Listed listed[] = {
    // base         alternate  dialect                 ASCII  colours  civis  am
    {"linux",       false,     ansi,                   false, 8,       true,  true},
    {"vt52",        false,     TerminalDialect::vt52,  true,  0,       false, false},
    {"vt100",       false,     ansi,                   false, 0,       false, true},
    {"vt102",       false,     ansi,                   false, 0,       false, true},
    {"vt220",       false,     ansi,                   false, 0,       true,  true},
    {"vt320",       false,     ansi,                   false, 0,       true,  true},
    {"vt420",       false,     ansi,                   false, 0,       true,  true},
    {"ansi",        false,     ansi,                   false, 8,       false, true},
    {"cons25",      false,     ansi,                   false, 8,       false, true},
    {"sun",         false,     ansi,                   false, 0,       false, true},
    {"pcansi",      false,     ansi,                   false, 8,       false, true},
    {"wsvt25",      false,     ansi,                   false, 8,       true,  true},
    {"xterm-mono",  true,      ansi,                   false, 0,       false, true},
};
// clang-format on

// The type `base` or one of its variants ("base-...").
bool is_kind(std::string_view term, std::string_view base) {
    return term.substr(0, base.size()) == base && (term.size() == base.size() || term[base.size()] == '-');
}

bool ends_with(std::string_view term, std::string_view end) {
    return term.size() >= end.size() && term.substr(term.size() - end.size()) == end;
}

// What a variant's name says of its colours, or -1 when it says nothing.
int colours_of_variant(std::string_view term) {
    if (ends_with(term, "-mono") || ends_with(term, "-m")) return 0;
    for (const std::string_view many : {"-16color", "-88color", "-256color", "-direct"}) {
        if (ends_with(term, many)) return 16;
    }
    if (ends_with(term, "-color") || ends_with(term, "-8color")) return 8;
    return -1;
}

}  // namespace

TerminalKind terminal_kind(std::string_view term, CharacterSet locale, bool in_gnu_screen) {
    TerminalKind kind;
    kind.character_set = locale;
    for (const Listed& row : listed) {
        if (!is_kind(term, row.base)) continue;
        kind = {row.alternate_screen, row.dialect,           row.ascii_only ? CharacterSet::ascii : locale,
                row.colours,          row.cursor_visibility, row.automatic_margins};
        break;
    }
    // screen's own types: "screen", its variants, and "screen.OUTER".
    if (in_gnu_screen && (is_kind(term, "screen") || term.substr(0, 7) == "screen.")) kind.alternate_screen = false;
    // A VT52 shows no colour whatever its variant's name says.
    if (const int colours = colours_of_variant(term); colours >= 0 && kind.dialect == TerminalDialect::ansi) {
        kind.colours = colours;
    }
    return kind;
}

}  // namespace pc_model
