#include "console/locale_query.h"

#include <clocale>
#include <cstring>
#include <string>

#include <langinfo.h>

namespace console {

pc_model::CharacterSet character_set_from_locale() {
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
