/*
 * Compares the sole argument with two exact words and, on a match, prints the answer in place of a
 * run. process_entry calls it before setting any run state or registering the exit routine, and
 * takes a result of 0 or more as the exit status, so -1 lets the run go on.
 */
#include "app/standard_options.h"

#include <string_view>

#include "app/contact_block.h"
#include "app/exit_status.h"
#include "app/integrity_check.h"
#include "app/usage_screens.h"
#include "console/console.h"
#include "screen_header/screen_header.h"

namespace app {

int answer_standard_option(int argc, const char* const argv[]) {
    // argc counts the program name: `tarnoval --help` gives 2, while `tarnoval --help -S` gives 3
    // and goes on. The null test comes first because a string_view cannot be built from a null
    // pointer.
    if (argc != 2 || argv[1] == nullptr) return -1;
    const std::string_view argument = argv[1];
    if (argument != "--version" && argument != "--help") return -1;
    run_integrity_check();
    if (argument == "--version") {
        // The form every GNU-style program prints.
        console::out("tarnoval (Tarnoval) " TARNOVAL_VERSION "\n"
                     "Copyright (C) 2026 The Tarnoval project maintainers\n"
                     "License MIT: <https://opensource.org/license/mit>.\n"
                     "This is free software: you are free to change and redistribute it.\n"
                     "There is NO WARRANTY, to the extent permitted by law.\n");
        // A failed write does not show here: console::out keeps the first errno, which
        // text_write_error hands out later.
        return status_ok;
    }
    console::out("Usage: tarnoval -I INPUT -O OUTPUT [-K] [-T] [-S]\n"
                 "Makes an upper-case copy of INPUT in OUTPUT: a to z become A to Z, every other\n"
                 "byte is copied unchanged.\n\n");
    // The usage page's lines, for a reader that cannot press a key.
    print_usage_lines();
    console::out("  --help                 To show this text (as the only argument).\n");
    console::out("  --version              To show the name and version (as the only argument).\n\n");
    // The compressors' -k keeps the input; ours is the opposite.
    console::out("Warning: -K (or -k) DELETES the input file after a completed copy, and the\n"
                 "upper-case copy cannot give the letter case back.\n\n");
    console::out("Run without arguments for the introduction; see also: man tarnoval\n");
    console::out("Report problems to %s:\n  %s\n", contact_name, contact_address);
    return status_ok;
}

}  // namespace app
