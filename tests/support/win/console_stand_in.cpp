/*
 * Carries out the console's screen functions on one in-memory ScreenModel. The formatted writers
 * expand their arguments into a string first; `console_write` passes it to `model_write`, while
 * `out` goes through `out_text` to `model_print`. Error reports bypass the model and go to
 * descriptor 2.
 */
#include "console_stand_in.h"

#include <io.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"

namespace console_stand_in {

pc_model::ScreenModel& screen() {
    // Made on the first call and kept until the program ends, so what one caller leaves on it the
    // next one finds.
    static pc_model::ScreenModel model;
    return model;
}

}  // namespace console_stand_in

namespace console {
namespace {

std::string vformat(const char* format, va_list args) {
    va_list again;
    // The measuring pass uses up its argument list, so it gets a copy and `args` stays fresh for
    // the second pass.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The extra byte is the string's own terminator. A failed or empty format gives an empty
    // string.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace

void clear_screen() { pc_model::model_clear(console_stand_in::screen()); }
void set_text_colour(int colour) { pc_model::model_set_colour(console_stand_in::screen(), colour); }
void move_cursor(int column, int row) { pc_model::model_move(console_stand_in::screen(), column, row); }

void console_write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    pc_model::model_write(console_stand_in::screen(), text);
}

void out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    out_text(text);
}

void out_text(std::string_view text) { pc_model::model_print(console_stand_in::screen(), text); }

// As the console reports: "<prefix>: <text of errno>\n", on descriptor 2.
void report_error(const char* prefix) {
    const std::string line = std::string(prefix) + ": " + std::strerror(errno) + "\n";
    (void)::_write(2, line.data(), static_cast<unsigned>(line.size()));
}

}  // namespace console
