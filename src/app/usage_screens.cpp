/*
 * Shows the help text as two pages on a cleared screen, each held until a key is read; the option
 * lines have their own function without clearing or key wait, so they can be printed alone.
 */
#include "app/usage_screens.h"

#include "app/break_handler.h"
#include "console/console.h"
#include "screen_header/screen_header.h"

namespace app {

// Keep the letters in step with option_spec in run_sequence.cpp, which also takes each in lower
// case.
void print_usage_lines() {
    console::out("Example usage: Tarnoval [options ].\n");
    console::out("  -I <input file name>   To tell the utility the input file name.\n");
    console::out("  -O <output file name>  To tell the utility the output file name.\n");
    console::out("  -K                     To delete the input file on exit.\n");
    console::out("  -T                     To beep on exit.\n");
    console::out("  -S                     To turn Fast & Stealth Mode on.\n");
}

void show_usage_screens() {
    // Must precede the text, since clearing wipes the screen model the pages are printed into.
    console::clear_screen();
    screen_header::print_header();
    print_usage_lines();
    console::out("Press any key to continue:\n\n\n");
    console::read_key();
    // A break during the wait ends the run here, before the second page.
    exit_if_break();
    console::out("Introduction  \n");
    console::out("        As time goes by, more and more Mainframe Systems are being down\n");
    console::out("sized to run on PC's. One of the biggest setbacks are file with lowercase\n");
    console::out("letters. Most of the time you will want your file with all uppercase letters.\n");
    console::out("Tarnoval will convert all the lowercase letters to uppercase letters and put\n");
    console::out("them on a new output file. files must be ASCII files.\n\n");
    console::out("Press any key to continue:\n\n\n");
    console::read_key();
    // Without this, a break at the last wait would return and end with status 0.
    exit_if_break();
}

}  // namespace app
