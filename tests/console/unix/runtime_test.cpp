// The console's real operations in a process of their own (each test runs
// in a fresh process): waits, the speaker recording, breaks, plain output,
// where keys come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console/console.h"
#include "wav_measure.h"

namespace console {
namespace {

using pc_model::measure;
using pc_model::measure_wav;
using pc_model::Tone;
using pc_model::wav_sample_rate;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

std::string temp_path(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/tarnoval-console-" + std::to_string(getpid()) + "-" + name;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void start_plain() {
    unsetenv("TERM");  // never a terminal here, even when run by hand
    start();
}

TEST(ConsoleRuntime, WaitSleepsAccuratelyWithoutSpinning) {
    start_plain();
    for (const unsigned ms : {5u, 50u, 100u}) {
        // A loaded machine may wake any one wait late; a wait that is itself
        // too long is late every time, so the shortest of three counts.
        double shortest = 1e9;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const double cpu_before = cpu_ms();
            const auto begin = Clock::now();
            wait_ms(ms);
            const double took = ms_since(begin);
            EXPECT_GE(took, ms - 0.1);
            EXPECT_LT(cpu_ms() - cpu_before, 2.0 + ms / 10.0);  // asleep, not busy
            shortest = std::min(shortest, took);
        }
        EXPECT_LT(shortest, ms + 25.0);
    }
}

TEST(ConsoleRuntime, SpeakerRecordingOfTheExitBeep) {
    const std::string path = temp_path("beep.wav");
    setenv("TARNOVAL_SPEAKER_WAV", path.c_str(), 1);
    start_plain();
    tone_on(100);
    wait_ms(100);
    tone_off();
    tone_on(50);
    wait_ms(50);
    tone_off();
    tone_on(10);  // below the floor: silence goes on
    wait_ms(20);
    tone_on(100);
    wait_ms(100);
    tone_off();
    leave();
    const std::string file = read_file(path);
    unlink(path.c_str());
    ASSERT_GT(file.size(), 44u);
    // Real sleeps: what a run can promise is the order of the tones and
    // their rough length (never shorter than asked, somewhat longer when
    // the machine is busy). The exact wave is the synthesis tests' business.
    const std::vector<Tone> tones = measure_wav(file);
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_NEAR(tones[0].hz, 100, 10);
    EXPECT_NEAR(tones[1].hz, 50, 5);
    EXPECT_NEAR(tones[2].hz, 100, 10);
    const double asked_ms[] = {100, 50, 100};
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(tones[k].ms, asked_ms[k] - 0.1) << k;  // to the sample
        EXPECT_LT(tones[k].ms, asked_ms[k] + 40) << k;
    }
    // With the 20 ms of silence between the second and the third tone.
    const std::size_t data_bytes = std::uint8_t(file[40]) | std::uint8_t(file[41]) << 8 | std::uint8_t(file[42]) << 16;
    const double total_ms = double(data_bytes / 2) * 1000.0 / wav_sample_rate;
    EXPECT_GE(total_ms, 269);
    EXPECT_LT(total_ms, 270 + 100);
}

TEST(ConsoleRuntime, PendingBreakEndsEveryWaitAtOnce) {
    start_plain();
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    dup2(pipe_fds[0], 0);  // a keyboard that never sends anything
    raise(SIGINT);         // taken by our handler: the process goes on
    EXPECT_TRUE(break_requested());
    const auto begin = Clock::now();
    wait_ms(5000);
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(wait_readable(pipe_fds[0]), WaitResult::interrupted);
    EXPECT_LT(ms_since(begin), 100.0);
}

// A child in a session of its own, with `keyboard` as its controlling
// terminal (-1: none), standard input a pipe holding "ab" whose writer
// stays open (a read would wait), standard output the returned pipe.
// The child runs `body` and exits with its result: 0 for success.
struct Child {
    pid_t pid;
    int output;  // the child's standard output
};

template <typename Body>
Child spawn_in_own_session(const char* keyboard, Body body) {
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) return {-1, -1};
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (keyboard != nullptr && open(keyboard, O_RDWR) < 0) _exit(90);  // becomes the controlling terminal
        if (write(input[1], "ab", 2) != 2) _exit(91);
        dup2(input[0], 0);
        dup2(output[1], 1);
        close(output[0]);
        _exit(body(input[1]));
    }
    close(input[0]);
    close(input[1]);
    close(output[1]);
    return {pid, output[0]};
}

// Reads the child's output until `text` has arrived or 5 s have passed.
std::string read_until(int fd, std::string_view text) {
    std::string got;
    const auto begin = Clock::now();
    while (got.find(text) == std::string::npos && ms_since(begin) < 5000) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0) continue;
        char bytes[512];
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n <= 0) break;
        got.append(bytes, static_cast<std::size_t>(n));
    }
    return got;
}

// Waits, 5 s at most, until the program reads keys from the terminal of
// `master` (its echo off): a key typed before that is the terminal's to
// echo, as for any program not yet waiting.
bool keys_read_on(int master) {
    const auto begin = Clock::now();
    termios modes{};
    while (ms_since(begin) < 5000) {
        if (tcgetattr(master, &modes) == 0 && (modes.c_lflag & ECHO) == 0) return true;
        usleep(1000);
    }
    return false;
}

int child_status(pid_t pid) {
    int status = 0;
    for (int waited = 0; waited < 100; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(50 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool input_untouched() {
    char bytes[2] = {};
    return read(0, bytes, 2) == 2 && bytes[0] == 'a' && bytes[1] == 'b';
}

// Without a terminal nobody can press a key: no wait, and standard input
// is never read for keys. Each page is written before its (skipped) wait.
TEST(ConsoleRuntime, NoTerminalNoWaitAndPagesWrittenBeforeEachWait) {
    const Child child = spawn_in_own_session(nullptr, [](int) {
        start_plain();
        clear_screen();
        out("page one\nPress a key:\n\n");
        const auto begin = Clock::now();
        const int first = read_key();
        out("page two\n");
        const int second = read_key();
        const bool quick = ms_since(begin) < 100.0;
        leave();
        return first == 0 && second == 0 && quick && input_untouched() ? 0 : 1;
    });
    ASSERT_GE(child.pid, 0);
    const std::string output = read_until(child.output, "never");
    EXPECT_EQ(child_status(child.pid), 0);
    EXPECT_EQ(output, "page one\nPress a key:\n\npage two\n");
    close(child.output);
}

// Keys come from the controlling terminal, one at a time without Enter,
// not from redirected standard input; the prompt stands before the wait.
// Only where the text goes to that terminal: through a pipe nobody may
// see the prompt (`| wc -l`), so nothing waits there.
TEST(ConsoleRuntime, KeysFromTheControllingTerminalNotFromStandardInput) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    const Child child = spawn_in_own_session(slave.c_str(), [](int) {
        const int pipe_output = dup(1);
        const int terminal = open("/dev/tty", O_WRONLY);
        if (pipe_output < 0 || terminal < 0 || dup2(terminal, 1) != 1) return 2;
        start_plain();
        clear_screen();
        out("Press any key to continue:\n\n\n");
        const int key = read_key();
        out("Introduction\n");
        const int second = read_key();
        leave();
        // Standard output a pipe, the same terminal for keys: no wait.
        const bool untouched = input_untouched();
        if (dup2(pipe_output, 1) != 1) return 3;
        const auto begin = Clock::now();
        const int through_pipe = read_key();
        const bool quick = ms_since(begin) < 100.0;
        return key == 'k' && second == 'j' && through_pipe == 0 && quick && untouched ? 0 : 1;
    });
    ASSERT_GE(child.pid, 0);
    const std::string first_page = read_until(master, "Press any key to continue:\r\n");
    EXPECT_EQ(first_page, "Press any key to continue:\r\n\r\n\r\n");
    ASSERT_TRUE(keys_read_on(master));
    ASSERT_EQ(write(master, "k", 1), 1);
    EXPECT_EQ(read_until(master, "Introduction\r\n"), "Introduction\r\n");
    ASSERT_TRUE(keys_read_on(master));
    ASSERT_EQ(write(master, "j", 1), 1);
    EXPECT_EQ(child_status(child.pid), 0);
    close(child.output);
    close(master);
}

TEST(ConsoleRuntime, OffATerminalLineTextAsPrintedThenOneTranscript) {
    const std::string out_path = temp_path("out.txt");
    const std::string err_path = temp_path("err.txt");
    const int saved_out = dup(1), saved_err = dup(2);
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    start_plain();
    set_cursor_shape(CursorShape::hidden);
    out("line mode\n");
    const std::string before_clear = read_file(out_path);
    clear_screen();
    out("\nowned \xC9\xCD\xBB %s\n", "Gr\xC3\xBC\xC3\x9F"
                                     "e");
    set_text_colour(14);
    move_cursor(10, 5);
    console_write("\xDB\xDB");
    err_text("Abnormal program termination\r\n");
    errno = ENOENT;
    report_error("get command line option");
    for (int line = 0; line < 40; ++line) out("line %d\n", line);
    const std::string before_leave = read_file(out_path);
    leave();
    leave();  // idempotent
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    const std::string output = read_file(out_path);
    const std::string errors = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());

    EXPECT_EQ(before_clear, "line mode\n");
    EXPECT_EQ(before_leave, "line mode\n");  // the owned screen waits for the end
    EXPECT_EQ(output.find('\x1b'), std::string::npos);
    EXPECT_EQ(output.rfind("line mode\n\nowned ╔═╗ Grüße\n", 0), 0u) << output;
    EXPECT_NE(output.find("line 0\n"), std::string::npos);
    EXPECT_TRUE(output.size() > 8 && output.substr(output.size() - 8) == "line 39\n") << output;
    EXPECT_EQ(errors, "Abnormal program termination\r\nget command line option: No such file or directory\n");
}

TEST(ConsoleRuntime, ClosedStandardDescriptorsAreGuarded) {
    const int saved_err = dup(2);
    close(2);
    start_plain();
    EXPECT_EQ(fcntl(2, F_GETFL) & O_ACCMODE, O_RDONLY);  // open, but writes fail
    EXPECT_EQ(write(2, "x", 1), -1);
    const std::string path = temp_path("guard");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    EXPECT_GT(fd, 2);
    close(fd);
    unlink(path.c_str());
    dup2(saved_err, 2);
}

}  // namespace
}  // namespace console
