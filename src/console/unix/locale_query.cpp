#include "console/unix/locale_query.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <langinfo.h>

namespace console {
namespace {

// The name setlocale(LC_CTYPE, "") goes by: the first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty.
std::string_view ctype_locale_name() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

// A name that says UTF-8 ("C.UTF-8", "en_GB.utf8", "sr_RS.UTF-8@latin")
// gives UTF-8 whatever setlocale makes of it: the C library loads such a
// locale only when its character set is the one named, and a locale that
// is not installed is taken as C, which is drawn in UTF-8 too. Loading
// the locale (the alias file, the character type data, the converters'
// cache) was a tenth of a short run's start.
bool names_utf8(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view codeset = name.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    return pc_model::character_set_named(codeset, false) == pc_model::CharacterSet::utf8;
}

// The C library's own locale, which it needs nothing to load: no name
// set, "C" or "POSIX".
bool names_c_locale(std::string_view name) { return name.empty() || name == "C" || name == "POSIX"; }

}  // namespace

pc_model::CharacterSet character_set_from_locale() {
    const std::string_view name = ctype_locale_name();
    if (names_utf8(name)) return pc_model::CharacterSet::utf8;
    // As setlocale would find it, without the call and its lock (some
    // 4 us of a short run's start).
    if (names_c_locale(name)) return pc_model::character_set_named("", true);
    // Only the character type is asked for, and put back at once: the rest
    // of the program reads and prints bytes, never characters.
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (chosen == nullptr) return pc_model::character_set_named("", true);  // unknown locale: as C
    const bool c_locale = std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0;
    const std::string codeset = nl_langinfo(CODESET);
    static_cast<void>(std::setlocale(LC_CTYPE, "C"));
    return pc_model::character_set_named(codeset, c_locale);
}

}  // namespace console
