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
// a code of its own, the same whichever way the terminal encodes that key,
// and never another key's.
TEST(KeyDecoding, EachExtendedKeyIsOneKeyWhicheverItsEncoding) {
    const std::vector<std::vector<std::string_view>> keys = {
        {"\x1b[A", "\x1bOA", "\x1b[1;2A"},  // up, with Shift too
        {"\x1b[B"},
        {"\x1b[D"},
        {"\x1b[C"},
        {"\x1b[H", "\x1b[1~"},  // home
        {"\x1b[F", "\x1b[4~"},  // end
        {"\x1b[5~"},
        {"\x1b[6~"},
        {"\x1b[2~"},
        {"\x1b[3~", "\x1b[3;2~"},  // delete
        {"\x1bOP", "\x1b[[A"},     // F1 (xterm, Linux console)
        {"\x1bOQ"},                // F2
        {"\x1bOR"},                // F3
        {"\x1bOS"},                // F4
        {"\x1b[15~", "\x1b[[E"},   // F5
        {"\x1b[21~"},              // F10
        {"\x1b[23~"},              // F11
        {"\x1b[24~"},              // F12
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

// Every extended key of the PC is one key with the PC's own code, as an
// xterm-like terminal sends it: the modifier in the parameters (2 Shift,
// 3 Alt, 5 Ctrl), Alt with a letter or digit as a leading ESC.
TEST(KeyDecoding, EveryExtendedKeyGivesThePcsCode) {
    struct Case {
        std::string_view bytes;
        int code;
    };
    // clang-format off
    const Case cases[] = {
        {"\x1b[Z", 0x0F},                                                                        // Shift-Tab
        {"\x1b[A", 0x48},     {"\x1b[1;2A", 0x48},  {"\x1b[1;5A", 0x8D},  {"\x1b[1;3A", 0x98},   // up
        {"\x1b[B", 0x50},     {"\x1b[1;5B", 0x91},  {"\x1b[1;3B", 0xA0},                         // down
        {"\x1b[D", 0x4B},     {"\x1b[1;5D", 0x73},  {"\x1b[1;3D", 0x9B},                         // left
        {"\x1b[C", 0x4D},     {"\x1b[1;5C", 0x74},  {"\x1b[1;3C", 0x9D},                         // right
        {"\x1b[H", 0x47},     {"\x1b[1;5H", 0x77},  {"\x1b[1;3H", 0x97},                         // home
        {"\x1b[F", 0x4F},     {"\x1b[1;5F", 0x75},  {"\x1b[1;3F", 0x9F},                         // end
        {"\x1b[5~", 0x49},    {"\x1b[5;5~", 0x84},  {"\x1b[5;3~", 0x99},                         // page up
        {"\x1b[6~", 0x51},    {"\x1b[6;5~", 0x76},  {"\x1b[6;3~", 0xA1},                         // page down
        {"\x1b[2~", 0x52},    {"\x1b[2;5~", 0x92},  {"\x1b[2;3~", 0xA2},                         // insert
        {"\x1b[3~", 0x53},    {"\x1b[3;5~", 0x93},  {"\x1b[3;3~", 0xA3},                         // delete
        {"\x1bOP", 0x3B},     {"\x1b[1;2P", 0x54},  {"\x1b[1;5P", 0x5E},  {"\x1b[1;3P", 0x68},   // F1
        {"\x1bOS", 0x3E},     {"\x1b[1;2S", 0x57},  {"\x1b[1;5S", 0x61},  {"\x1b[1;3S", 0x6B},   // F4
        {"\x1b[15~", 0x3F},   {"\x1b[15;2~", 0x58}, {"\x1b[15;5~", 0x62}, {"\x1b[15;3~", 0x6C},  // F5
        {"\x1b[21~", 0x44},   {"\x1b[21;2~", 0x5D}, {"\x1b[21;5~", 0x67}, {"\x1b[21;3~", 0x71},  // F10
        {"\x1b[23~", 0x85},   {"\x1b[23;2~", 0x87}, {"\x1b[23;5~", 0x89}, {"\x1b[23;3~", 0x8B},  // F11
        {"\x1b[24~", 0x86},   {"\x1b[24;2~", 0x88}, {"\x1b[24;5~", 0x8A}, {"\x1b[24;3~", 0x8C},  // F12
        {"\x1b" "q", 0x10},  {"\x1b" "p", 0x19},   {"\x1b" "a", 0x1E},   {"\x1b" "l", 0x26},    // Alt with a letter,
        {"\x1b" "z", 0x2C},  {"\x1b" "m", 0x32},   {"\x1b" "X", 0x2D},                           //   either case
        {"\x1b" "1", 0x78},  {"\x1b" "0", 0x81},                                                // Alt with a digit
    };
    // clang-format on
    for (const Case& key : cases) {
        EXPECT_EQ(keys_of(key.bytes), (std::vector<int>{0, key.code})) << key.bytes.substr(1);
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
    EXPECT_EQ(keys_of("\x1b\r"), (std::vector<int>{27, 13}));                   // ESC, then Enter
    EXPECT_EQ(keys_of("\x1b[99~q"), (std::vector<int>{27, 'q'}));               // unknown sequence: one key
    EXPECT_EQ(keys_of("\xC3\xBC\xE2\x82\xAC"), (std::vector<int>{0x81, '?'}));  // ü in CP437; no euro sign
    EXPECT_EQ(keys_of("\xFF"), (std::vector<int>{0xFF}));
}

}  // namespace
}  // namespace pc_model
