#include "console/win/breaks.h"

#include "console/console.h"
#include "console/win/screen_buffer.h"

namespace console {
namespace {

volatile LONG break_pending = 0;
volatile LONG breaks_ignored = 0;
HANDLE pending_event = nullptr;  // manual reset: set while a break is pending

BOOL WINAPI on_control(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;  // closing: the system's default
    if (::InterlockedCompareExchange(&breaks_ignored, 0, 0) == 0) {
        ::InterlockedExchange(&break_pending, 1);
        ::SetEvent(pending_event);
    }
    return TRUE;
}

}  // namespace

void start_breaks() {
    pending_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(on_control, TRUE);
}

HANDLE break_event() { return pending_event; }

bool break_requested() { return ::InterlockedCompareExchange(&break_pending, 0, 0) != 0; }

bool take_break() {
    const bool pending = ::InterlockedExchange(&break_pending, 0) != 0;
    if (pending_event != nullptr) ::ResetEvent(pending_event);
    return pending;
}

void ignore_further_breaks() { ::InterlockedExchange(&breaks_ignored, 1); }

void wait_unless_break(DWORD milliseconds) {
    if (break_requested()) return;
    if (pending_event == nullptr) {
        ::Sleep(milliseconds);
        return;
    }
    ::WaitForSingleObject(pending_event, milliseconds);
}

// Reads and writes of files and pipes block in the call itself on
// Windows: the latest frame is shown, a pending break answered, and the
// call that follows does the waiting.
WaitResult wait_readable(int) {
    present_if_changed();
    return break_requested() ? WaitResult::interrupted : WaitResult::ready;
}

WaitResult wait_writable(int) {
    present_if_changed();
    return break_requested() ? WaitResult::interrupted : WaitResult::ready;
}

}  // namespace console
