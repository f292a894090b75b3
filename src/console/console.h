// The PC text console, keyboard and speaker, stood in for on a Linux
// terminal. The program writes to an 80x25 screen model; a presenter shows
// it on the terminal (or, off a terminal, as plain text).
//
// Until the first clear_screen, text goes straight to the descriptors as
// printed (line mode). From then on the screen is owned: on a terminal
// (stdout a tty, TERM set and not "dumb") the alternate screen shows the
// model, at most about 25 frames a second and always before a wait; at the
// end the terminal is given back and the owned screen is written as plain
// lines (the transcript). Off a terminal only the transcript is written,
// never an escape byte: at the end, and before a key wait the lines that
// stand complete by then. A run in the background leaves the terminal
// alone (no mode, cursor or screen change) and is shown as off a terminal
// until it is brought to the foreground.
//
// Text: a run of bytes 0x80-0xFF that is valid UTF-8 as a whole shows as
// UTF-8 (names as typed); any other run shows byte by byte in code page
// 437 (the program's frame and bar). NO_COLOR turns colours off.
// TARNOVAL_SPEAKER_WAV names a file that receives a WAV recording of the
// speaker at the end, when it sounded.
//
// When standard output is the run's output file, send_text_to_standard_error
// moves all of this to standard error: the copy is then the only thing on
// standard output.
//
// This header is the console's face and declares its operations only,
// one name each. Each is defined in the system's folder (unix/, win/), in
// the part that does the work (on Linux the keys in keyboard.cpp, the
// speaker in speaker.cpp, the frames and the waits in presenting.cpp, the
// break in signals.cpp, the rest in console.cpp); each part's header says
// what it holds and which of these it defines.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "console/wait_result.h"
#include "pc_model/screen_size.h"

namespace console {

// The cursor shapes are the screen model's.
using pc_model::CursorShape;

// Process start-up: guards the standard descriptors, decides how the screen
// is shown, sets every signal disposition and registers the final give-back.
// Must run before anything else registers an at-exit routine.
void start();
// A standard descriptor (0 to 2) that the caller left closed: start put a
// read-only stand-in of its own there, which is no file to read or write.
bool closed_at_start(int fd);
// From now on the text, the screen and the transcript go to standard error
// (the screen is shown there when it is a terminal that is not standard
// output too), or nowhere when standard error is standard output's own file.
// Call once, before the first clear_screen.
void send_text_to_standard_error();
// From now on what goes to standard error goes the way of the text
// instead: standard error is the run's output file. Call once, before
// anything is printed.
void keep_errors_off_standard_error();

// --- Screen (coordinates: column first, row second, both from 1) ---
// A run that will clear the screen says so before its first text: where
// the screen is shown on an alternate screen, it is taken now, so that
// the text before the first clear_screen (the banner) stands there too,
// shown at once, and the normal screen keeps only the user's lines; at the
// end the transcript follows them. Elsewhere (drawn in place, off a
// terminal, in the background) the text goes out as printed until the
// clear.
void take_screen_ahead();
void clear_screen();
void set_text_colour(int colour);                                           // 0-15, plus 128 for blink; background kept
void move_cursor(int column, int row);                                      // off-screen positions are ignored
[[gnu::format(printf, 1, 2)]] void console_write(const char* format, ...);  // in the text attribute
void set_cursor_shape(CursorShape shape);

// --- Standard output and standard error text, at the shared cursor ---
[[gnu::format(printf, 1, 2)]] void out(const char* format, ...);
void out_text(std::string_view text);
void err_text(std::string_view text);
// The errno of the first write of out's text that failed (printed in line
// mode or after the screen was given back), 0 if none.
int text_write_error();
[[gnu::format(printf, 1, 2)]] void err(const char* format, ...);
// The platform's standard error report: "<prefix>: <text of errno>\n" on standard error.
void report_error(const char* prefix);
// A file name as every message shows it, whatever it goes to: a byte a
// terminal would take for a control as the PC's glyph for it (a C1
// control as '?'), a byte of the locale's 8-bit set as its character
// (pc_model/name_text.h). Format the name apart from the message: the
// message's own line ends are the only ones.
std::string shown_name(std::string_view name);
// The one form of a reason on standard error, so that `> /dev/null` never
// hides it and a script can tell it from the rest of the text:
// "tarnoval: NAME: reason" about a file (or "standard output"), and
// "tarnoval: reason". NAME is shown as shown_name shows it.
void report_reason(std::string_view name, std::string_view reason);
void report_reason(std::string_view reason);

// --- Keyboard ---
// One key, no echo; an extended key gives 0, then its scan code at the next
// call. Keys come from the terminal (standard input when it is one, else
// the controlling terminal), never from redirected input. Off the
// terminal's screen the screen's complete lines are written as plain text
// first, so the prompt stands before the wait; in a short window the rows
// that hold it are shown. Returns 0 at once where nobody can see the
// prompt or answer it (no terminal or no controlling one, the background,
// the text not on the terminal the key comes from: a pipe, a file, a
// failed write) and when a break is pending.
int read_key();

// --- Speaker ---
void tone_on(unsigned hz);
void wait_ms(unsigned milliseconds);  // returns early when a break is pending
void tone_off();
// The speaker recording is never written onto a file of the run, however
// the run ends: not onto the file open on `fd` (the run's input or output),
// nor onto the file a name of the command line names, by its identity
// (device and inode, so a hard link too) when it is given and again at the
// end. At most four open files and two names.
void keep_recording_off(int fd);
void keep_recording_off_named(const char* path);

// --- Blocking and leaving ---
// Shows the latest frame, then waits until `fd` is readable or a signal
// needs attention.
WaitResult wait_readable(int fd);
// The same for room to write on `fd` (a full pipe): while the write waits,
// a resize, a continue or a foreground change is answered.
WaitResult wait_writable(int fd);
// True once SIGINT has arrived and not been taken.
bool break_requested();
// The way out of a break: a break from now on is ignored, so that more of
// them cannot cut the ending short.
void ignore_further_breaks();
// Takes a pending break: true if there was one. After it the waits no
// longer end early for that break (the ending it starts must still beep).
bool take_break();
// Shows the latest frame when the frame interval has passed.
void present_if_due();
// Shows the latest frame at once if the screen changed since the last one.
void present_if_changed();
// Before a read or write that may block (a regular file's too): the latest
// frame at once when the first such call comes, or when the one before it
// was a frame interval or more ago (the input or output kept us waiting),
// else only when the frame interval has passed. A copy draws at the frame
// rate; an input or output that is slow finds the screen up to date before
// each wait but the first, which finds it a frame interval behind at most.
void present_before_io();
// `hook` runs in a fatal signal's handler, after the terminal is back:
// async-signal-safe work of the program's own only.
void on_fatal_signal(void (*hook)());
// From now on a stop or a fatal signal gives the terminal back, and a
// fatal one runs that hook: called before the program takes what its hook
// gives back. (The console calls it before it takes the terminal or the
// screen, and at start when the text is on a terminal; until then a fatal
// signal ends the process by its default action, with nothing to give
// back.) Idempotent.
void catch_fatal_signals();
// Gives the terminal back and writes the transcript; idempotent. Runs at
// exit by itself; the abnormal end calls it before leaving.
void leave();

}  // namespace console
