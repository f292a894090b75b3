#include "app/standard_options.h"

#include <string_view>

#include "app/integrity_check.h"
#include "app/run_sequence.h"
#include "app/usage_screens.h"
#include "console/console.h"
#include "screen_header/screen_header.h"

namespace app {

namespace {

int status_of_text() {
    const int error = console::text_write_error();
    if (error == 0) return status_ok;
    report_file_error("standard output", error);
    return status_failure;
}

}  // namespace

int answer_standard_option(int argc, const char* const argv[]) {
    if (argc != 2 || argv[1] == nullptr) return -1;
    const std::string_view argument = argv[1];
    if (argument != "--version" && argument != "--help") return -1;
    run_integrity_check();
    if (argument == "--version") {
        console::out("%s", screen_header::banner_line);
        return status_of_text();
    }
    // The usage page's lines, for a reader that cannot press a key.
    print_usage_lines();
    console::out("  --help                 To show this text (as the only argument).\n");
    console::out("  --version              To show the name and version (as the only argument).\n");
    console::out("Run without arguments for the introduction; see also: man tarnoval\n");
    return status_of_text();
}

}  // namespace app
