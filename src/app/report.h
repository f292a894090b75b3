// The one form of a reason on standard error, so that `> /dev/null` never
// hides it and a script can tell it from the program's other text.
#pragma once

#include <string_view>

namespace app {

// "tarnoval: NAME: reason", about a file (or "standard output").
void report_reason(std::string_view name, std::string_view reason);
// "tarnoval: reason".
void report_reason(std::string_view reason);

}  // namespace app
