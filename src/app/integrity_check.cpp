#include "app/integrity_check.h"

#include <cstdlib>

#include "app/run_sequence.h"
#include "console/console.h"
#include "seal/seal_check.h"

namespace app {

void run_integrity_check() {
    if (seal::check_running_image() == seal::Verdict::intact) return;
    console::out("Integrity check failed: this copy of Tarnoval has been changed or damaged.\n"
                 "Please reinstall it.\n");
    std::exit(status_failure);
}

}  // namespace app
