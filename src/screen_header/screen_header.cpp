#include "app/screen_header.h"

#include "app/run_sequence.h"
#include "console/console.h"

namespace app {

void print_header() {
    console::out("\n");
    console::out("%sDATE LAST REVISED: %s \n%s", title_line, revision_date, subtitle);
}

}  // namespace app
