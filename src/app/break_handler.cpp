#include "app/break_handler.h"

#include "app/exit_status.h"
#include "app/run_end.h"
#include "console/console.h"

namespace app {

void exit_if_break() {
    if (!console::break_requested()) return;
    // One break ends the run; more of them must not cut the ending short.
    console::ignore_further_breaks();
    console::take_break();
    console::out("Control-Break pressed.  Program aborting ...\n");
    console::set_cursor_shape(console::CursorShape::normal);
    end_run(status_failure);
}

}  // namespace app
