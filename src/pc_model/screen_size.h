// The PC text screen's size and cursor shapes: what the console's users
// and the screen model share.
#pragma once

namespace pc_model {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;

enum class CursorShape { hidden, normal };

}  // namespace pc_model
