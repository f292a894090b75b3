#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pc_model/key_decoding.h"

namespace pc_model {
namespace {

std::vector<int> keys_of(std::string_view bytes) {
    KeyboardState state;
    keyboard_feed(state, bytes);
    std::vector<int> keys;
    for (int key; (key = keyboard_take(state, true)) >= 0;) keys.push_back(key);
    return keys;
}

// A key the terminal sends as a sequence is one extended key: a zero, then
// a code of its own, the same whichever way the terminal encodes that key
// (with modifiers too), and never another key's.
TEST(KeyDecoding, EachExtendedKeyIsOneKeyWhicheverItsEncoding) {
    const std::vector<std::vector<std::string_view>> keys = {
        {"\x1b[A", "\x1bOA", "\x1b[1;5A"},  // up
        {"\x1b[B"},
        {"\x1b[D"},
        {"\x1b[C"},
        {"\x1b[H", "\x1b[1~"},  // home
        {"\x1b[F", "\x1b[4~"},  // end
        {"\x1b[5~"},
        {"\x1b[6~"},
        {"\x1b[2~"},
        {"\x1b[3~", "\x1b[3;2~"},    // delete
        {"\x1bOP", "\x1b[[A"},       // F1 (xterm, Linux console)
        {"\x1bOQ"},                  // F2
        {"\x1bOR"},                  // F3
        {"\x1bOS"},                  // F4
        {"\x1b[15~", "\x1b[15;5~"},  // F5
        {"\x1b[21~"},                // F10
        {"\x1b[23~"},                // F11
        {"\x1b[24~"},                // F12
    };
    std::set<int> codes;
    for (const auto& encodings : keys) {
        int code = -1;
        for (const std::string_view bytes : encodings) {
            const std::vector<int> got = keys_of(bytes);
            ASSERT_EQ(got.size(), 2u) << bytes.substr(1);
            EXPECT_EQ(got[0], 0) << bytes.substr(1);
            EXPECT_GT(got[1], 0) << bytes.substr(1);
            if (code < 0) code = got[1];
            EXPECT_EQ(got[1], code) << bytes.substr(1) << " is another key than " << encodings[0].substr(1);
        }
        EXPECT_TRUE(codes.insert(code).second) << encodings[0].substr(1) << " gives another key's code";
    }
}

TEST(KeyDecoding, OneExtendedKeySatisfiesTwoReads) {
    KeyboardState state;
    keyboard_feed(state, "\x1b[B");
    EXPECT_EQ(keyboard_take(state, false), 0);
    EXPECT_EQ(keyboard_take(state, false), 0x50);
    EXPECT_EQ(keyboard_take(state, false), -1);  // nothing left for a third read
}

TEST(KeyDecoding, EscapeWaitsForTheRestThenStandsAlone) {
    KeyboardState state;
    keyboard_feed(state, "\x1b");
    EXPECT_EQ(keyboard_take(state, false), -1);  // may be the start of a sequence
    keyboard_feed(state, "[");
    EXPECT_EQ(keyboard_take(state, false), -1);
    keyboard_feed(state, "6~");
    EXPECT_EQ(keyboard_take(state, false), 0);
    EXPECT_EQ(keyboard_take(state, false), 0x51);

    keyboard_feed(state, "\x1b");
    EXPECT_EQ(keyboard_take(state, true), 27);  // nothing followed in time
    EXPECT_EQ(keyboard_take(state, true), -1);
}

TEST(KeyDecoding, OrdinaryKeys) {
    EXPECT_EQ(keys_of("a\x03\r\x1a"), (std::vector<int>{'a', 3, 13, 26}));      // Ctrl-C is a key
    EXPECT_EQ(keys_of("\x1bx"), (std::vector<int>{27, 'x'}));                   // Alt+x
    EXPECT_EQ(keys_of("\x1b[99~q"), (std::vector<int>{27, 'q'}));               // unknown sequence: one key
    EXPECT_EQ(keys_of("\xC3\xBC\xE2\x82\xAC"), (std::vector<int>{0x81, '?'}));  // ü in CP437; no euro sign
    EXPECT_EQ(keys_of("\xFF"), (std::vector<int>{0xFF}));
}

}  // namespace
}  // namespace pc_model
