#include "app/run_end.h"

#include <cstdlib>

#include "app/exit_routine.h"
#include "app/exit_status.h"
#include "console/console.h"
#include "file_pair/file_stream.h"
#include "run_record/run_state.h"

namespace app {

void give_back_what_the_run_holds() { file_pair::give_back_reserved_space(run_record::run_state.output_stream); }

void end_run(int status) {
    give_back_what_the_run_holds();
    if (status != status_no_clock) std::exit(status);
    // Once the console has left, standard error text goes straight to the
    // descriptor, byte for byte.
    console::leave();
    console::err_text("Abnormal program termination\r\n");
    std::_Exit(status);
}

void end_early(int status) {
    print_contact_head();
    console::set_cursor_shape(console::CursorShape::normal);
    end_run(status);
}

}  // namespace app
