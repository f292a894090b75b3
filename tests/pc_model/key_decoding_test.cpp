#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc_model/key_decoding.h"

namespace console {
namespace {

std::vector<int> keys_of(std::string_view bytes) {
    KeyboardState state;
    keyboard_feed(state, bytes);
    std::vector<int> keys;
    for (int key; (key = keyboard_take(state, true)) >= 0;) keys.push_back(key);
    return keys;
}

TEST(KeyDecoding, ExtendedKeysGiveZeroThenTheScanCode) {
    const struct {
        const char* bytes;
        int scan;
    } cases[] = {
        {"\x1b[A", 0x48},   {"\x1b[B", 0x50},    {"\x1b[D", 0x4B},   {"\x1b[C", 0x4D},   {"\x1bOA", 0x48},
        {"\x1b[H", 0x47},   {"\x1b[F", 0x4F},    {"\x1b[1~", 0x47},  {"\x1b[4~", 0x4F},  {"\x1b[5~", 0x49},
        {"\x1b[6~", 0x51},  {"\x1b[2~", 0x52},   {"\x1b[3~", 0x53},  {"\x1bOP", 0x3B},   {"\x1bOS", 0x3E},
        {"\x1b[15~", 0x3F}, {"\x1b[21~", 0x44},  {"\x1b[23~", 0x85}, {"\x1b[24~", 0x86}, {"\x1b[[A", 0x3B},
        {"\x1b[1;5A", 0x48}, {"\x1b[3;2~", 0x53}, {"\x1b[15;5~", 0x3F},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(keys_of(item.bytes), (std::vector<int>{0, item.scan})) << item.bytes + 1;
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
    EXPECT_EQ(keys_of("a\x03\r\x1a"), (std::vector<int>{'a', 3, 13, 26}));  // Ctrl-C is a key
    EXPECT_EQ(keys_of("\x1bx"), (std::vector<int>{27, 'x'}));              // Alt+x
    EXPECT_EQ(keys_of("\x1b[99~q"), (std::vector<int>{27, 'q'}));          // unknown sequence: one key
    EXPECT_EQ(keys_of("\xC3\xBC\xE2\x82\xAC"), (std::vector<int>{0x81, '?'}));  // ü in CP437; no euro sign
    EXPECT_EQ(keys_of("\xFF"), (std::vector<int>{0xFF}));
}

}  // namespace
}  // namespace console
