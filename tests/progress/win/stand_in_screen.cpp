// The screen the progress tests read: the console stand-in's model.
#include "console_stand_in.h"
#include "screen_fixture.h"

pc_model::ScreenModel& progress_test::screen() { return console_stand_in::screen(); }
