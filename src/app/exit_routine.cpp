#include "app/exit_routine.h"

#include <unistd.h>

#include "app/contact_block.h"
#include "app/run_state.h"
#include "console/console.h"

namespace app {

void print_contact_head() {
    console::out("Questions or suggestions regarding Tarnoval should be directed\n");
    console::out("to the author\n");
    console::out("%s\n", contact_name);
}

void exit_routine() {
    const RunState& run = run_state;
    if (run.delete_input == 1 && run.current_byte == -1 && !run.io_failed && run.output_on_disk) {
        ::unlink(run.input_name.c_str());
    }
    if (run.beep_on_exit == 1) {
        console::tone_on(100);
        console::wait_ms(100);
        console::tone_off();
        console::tone_on(50);
        console::wait_ms(50);
        console::tone_off();
        console::tone_on(100);
        console::wait_ms(100);
        console::tone_off();
    }
    console::out("\n");
    print_contact_head();
    console::out("%s\n", contact_address);
    console::out("%s\n\n", contact_town);
    console::out("%s\n\n", contact_phone);
    console::set_cursor_shape(console::CursorShape::normal);
}

}  // namespace app
