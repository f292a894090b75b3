#include "app/standard_options.h"

#include <string_view>

#include "app/integrity_check.h"
#include "app/usage_screens.h"
#include "console/console.h"
#include "screen_header/screen_header.h"

namespace app {

bool answer_standard_option(int argc, const char* const argv[]) {
    if (argc != 2 || argv[1] == nullptr) return false;
    const std::string_view argument = argv[1];
    if (argument != "--version" && argument != "--help") return false;
    run_integrity_check();
    if (argument == "--version") {
        console::out("%s", screen_header::banner_line);
        return true;
    }
    // The usage page's lines, for a reader that cannot press a key.
    print_usage_lines();
    console::out("  --help                 To show this text (as the only argument).\n");
    console::out("  --version              To show the name and version (as the only argument).\n");
    console::out("Run without arguments for the introduction; see also: man tarnoval\n");
    return true;
}

}  // namespace app
