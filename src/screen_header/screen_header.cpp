/*
 * Writes the shared header in two console calls, the leading line feed first.
 */
#include "screen_header/screen_header.h"

#include "console/console.h"

namespace screen_header {

void print_header() {
    console::out("\n");
    console::out("%sDATE LAST REVISED: %s \n%s", title_line, revision_date, subtitle);
}

}  // namespace screen_header
