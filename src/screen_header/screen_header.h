// The screen header that the usage pages and the progress screen begin
// with, and the banner of a run. Uses only the console.
#pragma once

// TARNOVAL_VERSION comes from the project's one statement of its version
// (project() in CMakeLists.txt), so the texts below never disagree with it.
#ifndef TARNOVAL_VERSION
#error "TARNOVAL_VERSION must be defined by the build"
#endif

namespace screen_header {

inline constexpr const char* title_line = "TARNOVAL " TARNOVAL_VERSION "  -  Upper-case copy of a file\n";
inline constexpr const char* revision_date = "Mar 21 1994";
// Exactly two lines: the progress screen's rows rest on a five-row header.
inline constexpr const char* subtitle = "Turns every lowercase letter a to z into its capital and copies\n"
                                        "every other byte unchanged.\n";
inline constexpr const char* banner_line = "Tarnoval version " TARNOVAL_VERSION "\n";

// A line feed, then the title, revision and subtitle lines: five rows after
// a clear screen, the cursor left at column 1 of row 6.
void print_header();

}  // namespace screen_header
