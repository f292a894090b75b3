// The two pages of usage and introduction shown when no argument is given.
#pragma once

namespace app {

// Both pages, each followed by one key wait.
void show_usage_screens();

}  // namespace app
