// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), asked
// of the C library once at start; the program's own locale stays "C".
#pragma once

#include "pc_model/character_set.h"

namespace console {

pc_model::CharacterSet character_set_from_locale();

}  // namespace console
