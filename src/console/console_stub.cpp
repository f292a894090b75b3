// Temporary line-mode console until the screen model and presenter land.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "console/console.h"

namespace console {
namespace {
volatile std::sig_atomic_t break_flag = 0;
void on_break(int) { break_flag = 1; }
// After a short write the loop sends what remains, and a signal that comes before any byte is
// written only causes a retry; any other result drops the rest without a report.
void write_fd(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = ::write(fd, text.data(), text.size());
        if (put > 0) text.remove_prefix(static_cast<std::size_t>(put));
        else if (put < 0 && errno == EINTR) continue;
        else return;
    }
}
// The first pass only measures and uses up its argument list, hence the copy. "%d" with 42 gives
// size 2, and the second pass may write 3 bytes, the last landing on the string's own terminator.
// A format error yields an empty text.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}
}  // namespace

void start() {
    struct sigaction action {};
    action.sa_handler = on_break;
    sigemptyset(&action.sa_mask);
    // The flags leave out SA_RESTART, so a break ends a blocked read instead of resuming it.
    sigaction(SIGINT, &action, nullptr);
}
void clear_screen() {}
void set_text_colour(int) {}
void move_cursor(int, int) {}
void console_write(const char*, ...) {}
void set_cursor_shape(CursorShape) {}
void out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    out_text(text);
}
void out_text(std::string_view text) { write_fd(1, text); }
void err_text(std::string_view text) { write_fd(2, text); }
void report_error(const char* prefix) {
    const std::string text = std::string(prefix) + ": " + std::strerror(errno) + "\n";
    err_text(text);
}
int read_key() {
    unsigned char byte = 0;
    // End of input and a failed or interrupted read give 0, as a zero byte does.
    return ::read(0, &byte, 1) == 1 ? byte : 0;
}
void tone_on(unsigned) {}
void wait_ms(unsigned milliseconds) { ::usleep(milliseconds * 1000u); }
void tone_off() {}
WaitResult wait_readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    // Waits without a time limit; a hang-up or error on the descriptor also counts as ready.
    return ::poll(&ready, 1, -1) > 0 ? WaitResult::ready : WaitResult::interrupted;
}
bool break_requested() { return break_flag != 0; }
void present_if_due() {}
void leave() {}

}  // namespace console
