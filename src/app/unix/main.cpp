// Process start-up on Linux: the run clock starts and the console is set
// up (the signal dispositions included) before the run sequence begins.
// The check of the run's own text is registered first, so that it runs
// last, when the console has written everything it will.
#include <cstdlib>

#include "app/run_end.h"
#include "app/run_sequence.h"
#include "console/console.h"
#include "progress/run_timing.h"

int main(int argc, char* argv[]) {
    progress::take_start_time();
    static_cast<void>(std::atexit(app::end_on_lost_text));
    console::start();
    app::end_run(app::process_entry(argc, argv));
}
