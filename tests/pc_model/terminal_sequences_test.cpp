// The rows' own writers, which the give-back runs in a signal handler
// into a fixed buffer: the numbers a terminal's size can take, and the
// longest forms within the room the header promises.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc_model/terminal_sequences.h"

namespace pc_model {
namespace {

// What `put` writes, checked to stay within max_cursor_sequence.
template <typename Put>
std::string written(Put put) {
    char buffer[max_cursor_sequence + 8];
    std::memset(buffer, '~', sizeof buffer);
    const std::size_t length = put(buffer);
    EXPECT_LE(length, max_cursor_sequence);
    for (std::size_t i = max_cursor_sequence; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '~') << i;
    return std::string(buffer, length);
}

TEST(TerminalSequences, AddressingInEachDialect) {
    const TerminalSequences& ansi = terminal_sequences(TerminalDialect::ansi);
    const TerminalSequences& vt52 = terminal_sequences(TerminalDialect::vt52);
    const struct {
        int row, column;
        const char* ansi;
        const char* vt52;
    } cases[] = {
        {0, 0, "\x1b[1;1H", "\x1bY  "},
        {8, 9, "\x1b[9;10H", "\x1bY()"},
        {24, 79, "\x1b[25;80H", "\x1bY8o"},
        {99, 998, "\x1b[100;999H", nullptr},
        {99998, 99998, "\x1b[99999;99999H", nullptr},  // the widest a terminal could report
    };
    for (const auto& item : cases) {
        EXPECT_EQ(written([&](char* to) { return ansi.put_cursor_address(to, item.row, item.column); }), item.ansi)
            << item.row << "," << item.column;
        if (item.vt52 == nullptr) continue;
        EXPECT_EQ(written([&](char* to) { return vt52.put_cursor_address(to, item.row, item.column); }), item.vt52)
            << item.row << "," << item.column;
    }
}

TEST(TerminalSequences, TheLongestAttributeFits) {
    // Blink, a bright foreground and a background: every part at once.
    EXPECT_EQ(written([](char* to) { return terminal_sequences(TerminalDialect::ansi).put_attribute(to, 0xCE, 16); }),
              "\x1b[0;5;93;41m");
    // Eight colours: the bright foreground as bold.
    EXPECT_EQ(written([](char* to) { return terminal_sequences(TerminalDialect::ansi).put_attribute(to, 0xCE, 8); }),
              "\x1b[0;5;1;33;41m");
    // A dialect without attributes has no writer for them.
    EXPECT_EQ(terminal_sequences(TerminalDialect::vt52).put_attribute, nullptr);
}

}  // namespace
}  // namespace pc_model
