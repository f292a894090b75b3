// The program's exit statuses, every one of them.
#pragma once

namespace app {

inline constexpr int status_ok = 0;
// A file that cannot be opened or is locked, a failed read, write, sync or
// close, input and output the same file, the integrity check, a break.
inline constexpr int status_failure = 1;
inline constexpr int status_missing_name = 2;
// No clock could be read: the abnormal end, without the exit routine.
inline constexpr int status_no_clock = 3;

}  // namespace app
