// The two pages of usage and introduction shown when no argument is given.
#pragma once

namespace app {

// Both pages, each followed by one key wait.
void show_usage_screens();
// The example line and the option lines of the first page (also --help's).
void print_usage_lines();

}  // namespace app
