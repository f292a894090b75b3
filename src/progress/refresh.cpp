#include "progress/refresh.h"

#include "console/console.h"
#include "progress/percentage.h"
#include "progress/progress_screen.h"
#include "progress/run_timing.h"
#include "progress/screen_layout.h"

namespace progress {
namespace {

constexpr const char* clock_failure = "Processor time not available ! \n";

// An estimate from a clock reading of its own, printed over whatever the
// estimate row holds; the cursor stays behind it.
void show_estimate(ProgressShown& shown, std::uint64_t factor, std::int16_t& estimate_shown) {
    const std::uint64_t seconds = read_elapsed_seconds(clock_failure);
    // 64 bits: a 32-bit product would wrap on a very long run.
    const MinSec estimate = split_min_sec(seconds * factor);
    console::move_cursor(line_column, estimate_row);
    console::out("Estimated Time   %llu Min  %u Sec", static_cast<unsigned long long>(estimate.minutes),
                 estimate.seconds);
    estimate_shown = 1;
    shown.parked = false;
}

}  // namespace

void refresh_progress(ProgressShown& shown, std::int64_t position, std::int64_t input_length) {
    // A length of 0 while bytes arrive (a pipe, a terminal) gives no
    // percentage: no bar and no estimates, only the elapsed time.
    const bool length_known = input_length > 0;
    const float percentage = length_known ? stored_percentage(position, input_length) : 0.0f;
    const std::int16_t whole = whole_percentage(percentage);
    const bool due_11 = length_known && percentage >= estimate_11_threshold && shown.estimate_11_shown == 0;
    const bool due_55 = length_known && percentage >= estimate_55_threshold && shown.estimate_55_shown == 0;

    // The whole refresh, run again over a screen that shows its bar, its
    // time and its parked cursor already, would leave every cell as it is.
    const std::int64_t ms = run_clock_ms();
    if (ms != -1 && !due_11 && !due_55 && shown.parked && shown.elapsed_seconds == whole_seconds(ms) &&
        (!length_known || bar_cell_count(whole) <= shown.bar_cells)) {
        return;
    }

    if (length_known) draw_progress_bar(shown, whole);
    // An unavailable clock ends the run here, after the bar, as in every refresh.
    const std::uint64_t seconds = ms != -1 ? whole_seconds(ms) : read_elapsed_seconds(clock_failure);
    const MinSec elapsed = split_min_sec(seconds);
    console::move_cursor(line_column, elapsed_row);
    console::out("Elapsed Time     %llu Min  %u Sec", static_cast<unsigned long long>(elapsed.minutes),
                 elapsed.seconds);
    console::move_cursor(park_column, park_row);
    shown.elapsed_seconds = seconds;
    shown.parked = true;

    if (due_11) show_estimate(shown, 19, shown.estimate_11_shown);
    if (due_55) show_estimate(shown, 2, shown.estimate_55_shown);
}

}  // namespace progress
