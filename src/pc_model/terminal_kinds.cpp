#include "pc_model/terminal_kinds.h"

namespace pc_model {
namespace {

// Terminal types without an alternate screen: the Linux and BSD consoles,
// the DEC terminals and the plain ANSI entries. Checked against their
// terminfo entries: all but vt52 address the cursor the ANSI way.
constexpr std::string_view without_alternate[] = {
    "linux", "vt52", "vt100", "vt102", "vt220", "vt320", "vt420", "ansi", "cons25", "sun", "pcansi", "wsvt25",
};

// The type `base` or one of its variants ("base-...").
bool is_kind(std::string_view term, std::string_view base) {
    return term.substr(0, base.size()) == base && (term.size() == base.size() || term[base.size()] == '-');
}

}  // namespace

bool has_alternate_screen(std::string_view term) {
    for (const std::string_view base : without_alternate) {
        if (is_kind(term, base)) return false;
    }
    return true;
}

TerminalDialect terminal_dialect(std::string_view term) {
    return is_kind(term, "vt52") ? TerminalDialect::vt52 : TerminalDialect::ansi;
}

}  // namespace pc_model
