#include "pc_model/terminal_kinds.h"

namespace pc_model {
namespace {

// Terminal types without an alternate screen: the Linux and BSD consoles,
// the DEC terminals and the plain ANSI entries.
constexpr std::string_view without_alternate[] = {
    "linux", "vt52", "vt100", "vt102", "vt220", "vt320", "vt420", "ansi", "cons25", "sun", "pcansi", "wsvt25",
};

}  // namespace

bool has_alternate_screen(std::string_view term) {
    for (const std::string_view base : without_alternate) {
        if (term.substr(0, base.size()) != base) continue;
        if (term.size() == base.size() || term[base.size()] == '-') return false;
    }
    return true;
}

}  // namespace pc_model
