// The screen the progress tests read: the console's own model.
#include "console/console_state.h"
#include "screen_fixture.h"

pc_model::ScreenModel& progress_test::screen() { return console::console_state.model; }
