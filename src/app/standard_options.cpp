#include "app/standard_options.h"

#include <string_view>

#include "app/integrity_check.h"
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
    console::out("Example usage: Tarnoval [options ].\n");
    console::out("  -I <input file name>   To tell the utility the input file name.\n");
    console::out("  -O <output file name>  To tell the utility the output file name.\n");
    console::out("  -K                     To delete the input file on exit.\n");
    console::out("  -T                     To beep on exit.\n");
    console::out("  -S                     To turn Fast & Stealth Mode on.\n");
    console::out("  --help                 To show this text (as the only argument).\n");
    console::out("  --version              To show the name and version (as the only argument).\n");
    console::out("Run without arguments for the introduction; see also: man tarnoval\n");
    return true;
}

}  // namespace app
