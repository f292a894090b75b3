// A stand-in for the console's face (console/console.h) in the Windows
// build's tests, while the console has no Windows part: the screen
// operations on a screen model of its own, the text printed there, the
// option scanner's report on standard error. It defines only what the
// libraries under test and their tests call.
#pragma once

#include "pc_model/screen_model.h"

namespace console_stand_in {

// The screen the stand-in's operations draw on.
pc_model::ScreenModel& screen();

}  // namespace console_stand_in
