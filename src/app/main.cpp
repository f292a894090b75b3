// Process start-up: the run clock starts and the console is set up (the
// signal dispositions included) before the run sequence begins.
#include "app/run_end.h"
#include "app/run_sequence.h"
#include "console/console.h"
#include "progress/run_timing.h"

int main(int argc, char* argv[]) {
    progress::take_start_time();
    console::start();
    app::end_run(app::process_entry(argc, argv));
}
