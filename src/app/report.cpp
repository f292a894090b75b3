/*
 * Formats one-line reasons for console::err, passing each view's size as the precision because a
 * view need not end in zero.
 */
#include "app/report.h"

#include "console/console.h"

namespace app {

void report_reason(std::string_view name, std::string_view reason) {
    console::err("tarnoval: %.*s: %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(reason.size()),
                 reason.data());
}

void report_reason(std::string_view reason) {
    console::err("tarnoval: %.*s\n", static_cast<int>(reason.size()), reason.data());
}

}  // namespace app
