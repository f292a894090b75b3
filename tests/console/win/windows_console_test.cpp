// The Windows console's parts that need no console of their own: keys from
// input records, the model's cells as the console's, the plain text on a
// pipe (and its failure), the clock.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <windows.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/monotonic_clock.h"
#include "console/win/keyboard.h"
#include "console/win/screen_buffer.h"

namespace console {
namespace {

// Builds the record of one key press as the console would deliver it. The unit is the character
// the keyboard layout made of the key, 0 where it makes none, as for arrows and function keys.
// Fields not set here stay zero through the braces.
KEY_EVENT_RECORD key_down(WORD virtual_key, WORD scan, wchar_t unit, DWORD modifiers = 0) {
    KEY_EVENT_RECORD key{};
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtual_key;
    key.wVirtualScanCode = scan;
    key.uChar.UnicodeChar = unit;
    key.dwControlKeyState = modifiers;
    return key;
}

// A code of 0 says that an extended key follows in the scan, and -1 says that the record gives no
// key. The scan expected is not always the record's own: the modifiers can change it, so scan 72
// stays 72 for Up but becomes 0x8D with Ctrl, and 59 for F1 becomes 0x54 with Shift.
TEST(WindowsKeys, RecordsGiveThePcCodes) {
    struct Case {
        const char* name;
        KEY_EVENT_RECORD record;
        int code, scan;
    };
    const Case cases[] = {
        {"a letter", key_down('A', 30, L'a'), 'a', -1},
        {"a capital", key_down('A', 30, L'A', SHIFT_PRESSED), 'A', -1},
        {"Enter", key_down(VK_RETURN, 28, L'\r'), 13, -1},
        {"Esc", key_down(VK_ESCAPE, 1, 27), 27, -1},
        {"Up", key_down(VK_UP, 72, 0, ENHANCED_KEY), 0, 72},
        {"Up on the keypad", key_down(VK_UP, 72, 0), 0, 72},
        {"Ctrl-Up", key_down(VK_UP, 72, 0, ENHANCED_KEY | LEFT_CTRL_PRESSED), 0, 0x8D},
        {"F1", key_down(VK_F1, 59, 0), 0, 59},
        {"Shift-F1", key_down(VK_F1, 59, 0, SHIFT_PRESSED), 0, 0x54},
        {"F12", key_down(VK_F12, 88, 0), 0, 0x86},
        {"Shift-Tab", key_down(VK_TAB, 15, L'\t', SHIFT_PRESSED), 0, 15},
        {"Tab", key_down(VK_TAB, 15, L'\t'), 9, -1},
        {"Alt-X", key_down('X', 45, L'x', LEFT_ALT_PRESSED), 0, 0x2D},
        {"AltGr types its character", key_down('Q', 16, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), '@', -1},
        {"e acute in code page 437", key_down('E', 18, L'\u00e9'), 0x82, -1},
        {"a character code page 437 has not", key_down('E', 18, L'\u20ac'), '?', -1},
        {"half of a surrogate pair", key_down(0, 0, static_cast<wchar_t>(0xD83D)), '?', -1},
        {"Shift alone", key_down(VK_SHIFT, 42, 0, SHIFT_PRESSED), -1, -1},
    };
    for (const Case& c : cases) {
        const PcKey key = pc_key_of(c.record);
        EXPECT_EQ(key.code, c.code) << c.name;
        // The scan counts only behind a code of 0, so the -1 in the other rows is a filler and is
        // not compared.
        if (c.code == 0) {
            EXPECT_EQ(key.scan, c.scan) << c.name;
        }
    }
    // The first case's record with only the flag changed, so nothing but the release can turn 'a'
    // into -1.
    KEY_EVENT_RECORD released = key_down('A', 30, L'a');
    released.bKeyDown = FALSE;
    EXPECT_EQ(pc_key_of(released).code, -1) << "a release is no key";
}

TEST(WindowsCells, ARowOfTheModelAsConsoleCells) {
    pc_model::ScreenModel model;
    model_clear(model);
    model.text_attribute = 0x1F;  // bright white on blue (the model's colour calls keep the background)
    // Model positions count from 1 and cells from 0: the text at column 1 of row 3 lands in
    // cells[2][0] onwards.
    model_move(model, 1, 3);
    model_write(model, "Hi");
    // 128 + 14 is 0x8E. The blink bit 0x80 would be the bright background in a console attribute,
    // so it has to go: blue background 1 and yellow 0xE leave 0x1E.
    model_set_colour(model, 128 + 14);  // blinking yellow, the background kept
    model_write(model, "\xDB");         // the bar's block, code page 437
    // Put into the cell directly, since model_write takes code page 437 bytes. The character needs
    // two UTF-16 units and a CHAR_INFO holds one, hence the question mark.
    model.cells[2][3].glyph = U'\U0001F600';
    const WORD found = 0x2A;  // the console's own: bright green on green
    CHAR_INFO cells[pc_model::screen_columns];
    row_cells(model, 3, true, found, cells);
    EXPECT_EQ(cells[0].Char.UnicodeChar, L'H');
    EXPECT_EQ(cells[0].Attributes, 0x1F);
    EXPECT_EQ(cells[1].Char.UnicodeChar, L'i');
    EXPECT_EQ(cells[2].Char.UnicodeChar, L'\u2588');
    EXPECT_EQ(cells[2].Attributes, 0x1E) << "blink is left out, not shown as a bright background";
    EXPECT_EQ(cells[3].Char.UnicodeChar, L'?') << "beyond UTF-16's first plane";
    EXPECT_EQ(cells[79].Char.UnicodeChar, L' ');
    EXPECT_EQ(cells[79].Attributes, found) << "an untouched cell is in the console's own colours";
    // The same row with colour off: the first cell, 0x1F before, now takes the found attribute.
    row_cells(model, 3, false, found, cells);
    EXPECT_EQ(cells[0].Attributes, found) << "NO_COLOR: the console's own colours throughout";
}

TEST(WindowsCells, TheTerminalsOwnColourIsTheFoundOne) {
    // Each half left at its default comes from the found attribute, the other from the model. With
    // 0x17 found, 0x0C on the default background gives 0x1C, and the default foreground on 0x40
    // gives 0x47.
    EXPECT_EQ(console_attribute(pc_model::default_attribute, true, 0x07), 0x07);
    EXPECT_EQ(console_attribute(pc_model::default_background | 0x0C, true, 0x17), 0x1C);
    EXPECT_EQ(console_attribute(pc_model::default_foreground | 0x40, true, 0x17), 0x47);
}

// Reads until ReadFile fails, which it does once the pipe is empty and its last write handle is
// closed. The caller must close the writer first, or the last read waits forever.
std::string read_all(HANDLE pipe) {
    std::string got;
    char buffer[4096];
    DWORD count = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) != 0 && count > 0) got.append(buffer, count);
    return got;
}

// The whole process's console: start, a screen, leave, on a pipe.
TEST(WindowsPlainText, APipeGetsPlainLinesAndNoScreenBuffer) {
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    // One thread writes everything before it reads anything, so the pipe has to hold the whole
    // output; one MiB is far more than these few lines.
    ASSERT_NE(::CreatePipe(&reader, &writer, nullptr, 1 << 20), 0);
    ::SetStdHandle(STD_OUTPUT_HANDLE, writer);
    // The pipe has to be standard output before this call, as the console is expected to find no
    // terminal there.
    start();
    EXPECT_FALSE(console_state.terminal);
    out("banner\n");
    clear_screen();
    set_text_colour(0x1F);
    move_cursor(3, 2);
    console_write("R\x82sum\x82 \xDB");  // code page 437 bytes: e acute, the full block
    move_cursor(1, 4);
    out("Press any key");
    EXPECT_EQ(read_key(), 0) << "nobody sees the prompt on a pipe: no wait";
    EXPECT_EQ(console_state.taken.own_buffer, nullptr);
    leave();
    EXPECT_EQ(console_state.taken.own_buffer, nullptr);
    ::CloseHandle(writer);
    const std::string got = read_all(reader);
    // Row 1 stays empty, row 2 has two spaces because the text starts at column 3, row 3 is empty
    // and the prompt is row 4. Byte 0x82 becomes C3 A9 and 0xDB becomes E2 96 88; the colour call
    // adds nothing.
    EXPECT_EQ(got, "banner\n\n  R\xC3\xA9sum\xC3\xA9 \xE2\x96\x88\n\nPress any key\n")
        << "the prompt's complete lines before the wait, the rest at the end, in UTF-8, no control byte";
    EXPECT_EQ(got.find('\x1b'), std::string::npos);
    ::CloseHandle(reader);
    // No error is held up to here, so the EPIPE below can only come from the write that follows.
    EXPECT_EQ(text_write_error(), 0);

    // The reader gone: the system's own failure, told as the pipe's.
    ASSERT_NE(::CreatePipe(&reader, &writer, nullptr, 0), 0);
    ::CloseHandle(reader);
    ::SetStdHandle(STD_OUTPUT_HANDLE, writer);
    out_text("lost\n");
    EXPECT_EQ(text_write_error(), EPIPE);
    ::CloseHandle(writer);
}

// Beep returns at once where there is no sound device (wine): the tone
// still lasts its own time, as a tune's rhythm needs.
TEST(WindowsSpeaker, AToneLastsItsLengthWhateverBeepDoes) {
    const long long before = coarse_ms();
    tone_on(440);
    wait_ms(120);
    tone_off();
    wait_ms(30);
    // The waits add up to 150 ms; the bound leaves 10 ms for the steps of a coarse clock.
    EXPECT_GE(coarse_ms() - before, 140);
}

TEST(WindowsClock, CountsTheTimeSlept) {
    const std::uint64_t before_us = now_us();
    const long long before_ms = coarse_ms();
    ::Sleep(50);
    // Both lower bounds lie 10 ms under the 50 ms slept, as a sleep and a coarse clock move in
    // timer ticks.
    EXPECT_GE(now_us() - before_us, 40000u);
    EXPECT_GE(coarse_ms() - before_ms, 40);
    EXPECT_LT(now_us() - before_us, 60u * 1000000u) << "microseconds, not ticks";
}

}  // namespace
}  // namespace console
