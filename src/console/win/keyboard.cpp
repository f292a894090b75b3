// Read key. Keys come from the console's input as the PC's came from its
// keyboard, never from redirected input; there is no wait where nobody
// can see the prompt: the text not on the console (a file, a pipe, a
// failed write), or no console input at all.
#include "console/win/keyboard.h"

#include "console/console.h"
#include "console/console_state.h"
#include "console/monotonic_clock.h"
#include "console/win/breaks.h"
#include "console/win/screen_buffer.h"
#include "console/win/text_out.h"
#include "pc_model/text_decoding.h"

namespace console {
namespace {

// The PC's scan codes of one key: alone, with Shift, Ctrl and Alt.
struct Codes {
    WORD virtual_key;
    int plain, shift, ctrl, alt;
};
// clang-format off
constexpr Codes extended_keys[] = {
    {VK_UP, 0x48, 0x48, 0x8D, 0x98},     {VK_DOWN, 0x50, 0x50, 0x91, 0xA0},  {VK_LEFT, 0x4B, 0x4B, 0x73, 0x9B},
    {VK_RIGHT, 0x4D, 0x4D, 0x74, 0x9D},  {VK_HOME, 0x47, 0x47, 0x77, 0x97},  {VK_END, 0x4F, 0x4F, 0x75, 0x9F},
    {VK_PRIOR, 0x49, 0x49, 0x84, 0x99},  {VK_NEXT, 0x51, 0x51, 0x76, 0xA1},  {VK_INSERT, 0x52, 0x52, 0x92, 0xA2},
    {VK_DELETE, 0x53, 0x53, 0x93, 0xA3}, {VK_F1, 0x3B, 0x54, 0x5E, 0x68},    {VK_F2, 0x3C, 0x55, 0x5F, 0x69},
    {VK_F3, 0x3D, 0x56, 0x60, 0x6A},     {VK_F4, 0x3E, 0x57, 0x61, 0x6B},    {VK_F5, 0x3F, 0x58, 0x62, 0x6C},
    {VK_F6, 0x40, 0x59, 0x63, 0x6D},     {VK_F7, 0x41, 0x5A, 0x64, 0x6E},    {VK_F8, 0x42, 0x5B, 0x65, 0x6F},
    {VK_F9, 0x43, 0x5C, 0x66, 0x70},     {VK_F10, 0x44, 0x5D, 0x67, 0x71},   {VK_F11, 0x85, 0x87, 0x89, 0x8B},
    {VK_F12, 0x86, 0x88, 0x8A, 0x8C},
};
// Alt with a letter: the PC's scan code of the letter's key, from 'A'.
constexpr unsigned char letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// clang-format on

int alt_code(WORD virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z') return letter_scan[virtual_key - 'A'];
    if (virtual_key >= '1' && virtual_key <= '9') return 0x78 + (virtual_key - '1');
    if (virtual_key == '0') return 0x81;
    return -1;
}

int pending_scan = -1;   // the second half of an extended key
bool keys_gone = false;  // the console's input has failed: never wait again

bool someone_can_answer() {
    const ConsoleState& state = console_state;
    return !keys_gone && state.taken.keyboard != nullptr && !state.text_failed &&
           is_console(standard_handle(state.taken.text_fd));
}

int read_console_key() {
    HANDLE waits[2] = {static_cast<HANDLE>(console_state.taken.keyboard), break_event()};
    for (;;) {
        DWORD limit = INFINITE;
        if (presenting_on_console() && console_state.model.changed) {
            const long long due_in = console_state.last_frame_ms + 40 - coarse_ms();
            if (due_in <= 0) {
                present_now();
            } else {
                limit = static_cast<DWORD>(due_in);
            }
        }
        const DWORD woke = ::WaitForMultipleObjects(waits[1] != nullptr ? 2 : 1, waits, FALSE, limit);
        if (woke == WAIT_TIMEOUT) continue;
        if (woke != WAIT_OBJECT_0) return 0;  // a break, or the wait failed
        INPUT_RECORD record{};
        DWORD got = 0;
        if (::ReadConsoleInputW(waits[0], &record, 1, &got) == 0 || got == 0) {
            keys_gone = true;
            return 0;
        }
        if (record.EventType != KEY_EVENT) continue;
        const PcKey key = pc_key_of(record.Event.KeyEvent);
        if (key.code < 0) continue;
        if (key.code == 0) pending_scan = key.scan;
        return key.code;
    }
}

}  // namespace

PcKey pc_key_of(const KEY_EVENT_RECORD& key) {
    if (key.bKeyDown == 0) return {};
    const DWORD state = key.dwControlKeyState;
    const bool shift = (state & SHIFT_PRESSED) != 0;
    const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    const WORD virtual_key = key.wVirtualKeyCode;
    if (virtual_key == VK_TAB && shift) return {0, 0x0F};
    for (const Codes& codes : extended_keys) {
        if (codes.virtual_key != virtual_key) continue;
        return {0, ctrl ? codes.ctrl : alt ? codes.alt : shift ? codes.shift : codes.plain};
    }
    // Ctrl and Alt together are AltGr, which types a character.
    if (alt && !ctrl) {
        if (const int scan = alt_code(virtual_key); scan >= 0) return {0, scan};
    }
    const wchar_t unit = key.uChar.UnicodeChar;
    if (unit == 0) return {};                                // a modifier alone, or a key the PC has no code for
    if (unit < 0x80) return {unit, -1};                      // ASCII, its controls (Enter, Esc, Ctrl-A) included
    if (unit >= 0xD800 && unit <= 0xDFFF) return {'?', -1};  // beyond the BMP: no code page 437 glyph
    const int code = pc_model::cp437_byte(static_cast<char32_t>(unit));
    return {code >= 0 ? code : '?', -1};
}

void start_keyboard() {
    HANDLE input = standard_handle(0);
    if (!is_console(input)) {
        input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        if (input == INVALID_HANDLE_VALUE) input = nullptr;
    }
    console_state.taken.keyboard = input;
}

int read_key() {
    console_state.awaiting_key = true;
    present_now();
    write_plain_so_far();  // the prompt stands before its wait
    int key = -1;
    if (pending_scan >= 0) {
        key = pending_scan;
        pending_scan = -1;
    } else {
        key = break_requested() || !someone_can_answer() ? 0 : read_console_key();
    }
    console_state.awaiting_key = false;
    return key;
}

}  // namespace console
