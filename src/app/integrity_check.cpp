/*
 * Lets the run go on only when the seal check finds the running image intact; any other verdict is
 * reported and ends it through end_run.
 */
#include "app/integrity_check.h"

#include "app/exit_status.h"
#include "app/run_end.h"
#include "console/console.h"
#include "seal/seal_check.h"

namespace app {

void run_integrity_check() {
    if (seal::check_running_image() == seal::Verdict::intact) return;
    console::out("Integrity check failed: this copy of Tarnoval has been changed or damaged.\n"
                 "Please reinstall it.\n");
    console::report_reason("integrity check failed: the program has been changed or damaged");
    end_run(status_failure);
}

}  // namespace app
