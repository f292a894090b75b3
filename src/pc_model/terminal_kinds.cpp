#include "pc_model/terminal_kinds.h"

namespace pc_model {
namespace {

// A terminal type and its variants ("base-..."): what it lacks.
struct Listed {
    std::string_view base;
    TerminalDialect dialect;
    bool ascii_only;
};

// Terminal types without an alternate screen: the Linux and BSD consoles,
// the DEC terminals and the plain ANSI entries. Checked against their
// terminfo entries: all but vt52 address the cursor the ANSI way.
constexpr Listed without_alternate[] = {
    {"linux", TerminalDialect::ansi, false},  {"vt52", TerminalDialect::vt52, true},
    {"vt100", TerminalDialect::ansi, false},  {"vt102", TerminalDialect::ansi, false},
    {"vt220", TerminalDialect::ansi, false},  {"vt320", TerminalDialect::ansi, false},
    {"vt420", TerminalDialect::ansi, false},  {"ansi", TerminalDialect::ansi, false},
    {"cons25", TerminalDialect::ansi, false}, {"sun", TerminalDialect::ansi, false},
    {"pcansi", TerminalDialect::ansi, false}, {"wsvt25", TerminalDialect::ansi, false},
};

// The type `base` or one of its variants ("base-...").
bool is_kind(std::string_view term, std::string_view base) {
    return term.substr(0, base.size()) == base && (term.size() == base.size() || term[base.size()] == '-');
}

}  // namespace

TerminalKind terminal_kind(std::string_view term, CharacterSet locale) {
    for (const Listed& listed : without_alternate) {
        if (is_kind(term, listed.base)) {
            return {false, listed.dialect, listed.ascii_only ? CharacterSet::ascii : locale};
        }
    }
    return {true, TerminalDialect::ansi, locale};
}

}  // namespace pc_model
