#include "app/integrity_check.h"

#include <cerrno>
#include <cstdlib>

#include "app/run_sequence.h"
#include "console/console.h"
#include "seal/seal_check.h"

namespace app {

void run_integrity_check() {
    // program_invocation_name is argv[0], kept by the C library.
    const seal::SealCheck check = seal::check_running_executable(program_invocation_name);
    switch (check.verdict) {
        case seal::Verdict::intact:
            return;
        case seal::Verdict::changed:
            console::out("Integrity check failed: this copy of Tarnoval has been changed or damaged.\n"
                         "Please reinstall it.\n");
            break;
        case seal::Verdict::unreadable:
            // Nothing is known about the file, so nothing is said about damage.
            console::out("Integrity check not possible: Tarnoval cannot read its own executable file.\n"
                         "Make the file readable (for example mode 0755) to run it.\n");
            report_file_error(check.path, check.error);
            break;
    }
    std::exit(status_failure);
}

}  // namespace app
