// Fixed texts at the top of the screens.
#pragma once

namespace app {

inline constexpr const char* title_line = "TARNOVAL 5.0  -  Upper-case copy of a file\n";
inline constexpr const char* revision_date = "Mar 21 1994";
// Exactly two lines: the progress screen's rows rest on a five-row header.
inline constexpr const char* subtitle =
    "Turns every lowercase letter a to z into its capital and copies\n"
    "every other byte unchanged.\n";
inline constexpr const char* banner_line = "Tarnoval version 5.0\n";

}  // namespace app
