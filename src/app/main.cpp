// Process start-up: the run clock starts and the console is set up before
// the run sequence begins.
#include <csignal>

#include "app/run_sequence.h"
#include "console/console.h"
#include "progress/run_timing.h"

int main(int argc, char* argv[]) {
    progress::take_start_time();
    // The product is the output file: a reader of our messages that goes
    // away must not end the copy (or stop it before it starts), and an
    // output pipe whose reader goes away is an ordinary write error with a
    // message, not a silent death.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    // A file-size limit makes the write that crosses it fail with EFBIG, an
    // ordinary write error, rather than end the run without a word.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    console::start();
    return app::process_entry(argc, argv);
}
