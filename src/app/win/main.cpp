// Process start-up on Windows: as on Linux (unix/main.cpp), with the
// arguments as Windows gives them, UTF-16, turned into the UTF-8 the run's
// records hold. A lone surrogate (a name Windows allows that no UTF-8 can
// hold) is written as its three bytes all the same (WTF-8): no valid UTF-8,
// so the files refuse to open it rather than open another name.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_end.h"
#include "app/run_sequence.h"
#include "console/console.h"
#include "progress/run_timing.h"

namespace {

void append_code_point(std::string& text, char32_t point) {
    const auto byte = [&](unsigned value) { text += static_cast<char>(value); };
    if (point < 0x80) {
        byte(point);
    } else if (point < 0x800) {
        byte(0xc0 | point >> 6);
        byte(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        byte(0xe0 | point >> 12);
        byte(0x80 | (point >> 6 & 0x3f));
        byte(0x80 | (point & 0x3f));
    } else {
        byte(0xf0 | point >> 18);
        byte(0x80 | (point >> 12 & 0x3f));
        byte(0x80 | (point >> 6 & 0x3f));
        byte(0x80 | (point & 0x3f));
    }
}

std::string from_utf16(const wchar_t* wide) {
    std::string text;
    for (const wchar_t* at = wide; *at != L'\0'; ++at) {
        const char32_t unit = static_cast<char16_t>(*at);
        const char32_t next = static_cast<char16_t>(at[1]);
        if (unit >= 0xd800 && unit < 0xdc00 && next >= 0xdc00 && next < 0xe000) {
            append_code_point(text, 0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00));
            ++at;
        } else {
            append_code_point(text, unit);
        }
    }
    return text;
}

}  // namespace

int wmain(int argc, wchar_t* wide_argv[]) {
    progress::take_start_time();
    static_cast<void>(std::atexit(app::end_on_lost_text));
    console::start();
    // The run's records may point into these: end_run ends through exit,
    // which unwinds nothing, so they stay alive while the at-exit routines
    // run.
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    for (int i = 0; i < argc; ++i) arguments.push_back(from_utf16(wide_argv[i]));
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    app::end_run(app::process_entry(argc, argv.data()));
}
