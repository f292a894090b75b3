#include "app/run_end.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/exit_routine.h"
#include "app/exit_status.h"
#include "console/console.h"
#include "file_pair/space_reservation.h"
#include "app/run_state.h"

namespace app {
namespace {

int ending_status = status_ok;

}  // namespace

void give_back_what_the_run_holds() { file_pair::give_back_reserved_space(run_state.files.output); }

void end_run(int status) {
    give_back_what_the_run_holds();
    ending_status = status;
    if (status != status_no_clock) std::exit(status);
    // Once the console has left, standard error text goes straight to the
    // descriptor, byte for byte.
    console::leave();
    console::err_text("Abnormal program termination\r\n");
    std::_Exit(status);
}

void end_on_lost_text() {
    const int error = console::text_write_error();
    if (error == 0 || error == EPIPE) return;
    console::report_reason("standard output", std::strerror(error));
    // Inside exit: only _Exit may change the status now.
    if (ending_status == status_ok) std::_Exit(status_failure);
}

void end_early(int status) {
    print_contact_head();
    console::set_cursor_shape(console::CursorShape::normal);
    end_run(status);
}

}  // namespace app
