// Drives the console on a real one (a tmux pane under wine): line-mode
// text, the owned screen in colour, two keys, a Ctrl-C during a key
// wait, the give-back. The keys' codes follow the transcript, on the
// found buffer.
#include <cstdio>

#include "console/console.h"

int main() {
    console::start();
    console::out("before the screen\n");
    console::clear_screen();
    console::set_text_colour(14);
    console::move_cursor(10, 3);
    console::console_write("YELLOW \xDB\xDB");
    console::set_text_colour(7);
    console::move_cursor(1, 5);
    console::out("Press a key");
    const int letter = console::read_key();
    const int first = console::read_key();
    const int second = first == 0 ? console::read_key() : -1;
    console::out("\nPress Ctrl-C");
    const int broken = console::read_key();
    const bool break_pending = console::take_break();
    console::leave();
    std::printf("keys %d %d %d\n", letter, first, second);
    std::printf("break %d %d\n", broken, break_pending ? 1 : 0);
    return 0;
}
