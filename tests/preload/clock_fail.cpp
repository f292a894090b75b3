// Preload library for the tests: makes CLOCK_MONOTONIC unavailable from a
// chosen reading on, so that the program's unavailable-clock path can be run
// on the real binary, or holds it at a chosen time after the start, so that
// a run of a few milliseconds reads as one of exactly that length, however
// slow the machine.
//
//   TARNOVAL_TEST_CLOCK_FAIL_FROM=N   readings N, N+1, ... fail (counted from 1)
//   TARNOVAL_TEST_CLOCK_JUMP_MS=MS    readings after the first all read as
//                                     the first plus MS
//   TARNOVAL_TEST_CLOCK_LOG=FILE      appends "N ok" or "N failed" per reading
//
// Other clocks pass through untouched.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using clock_gettime_fn = int (*)(clockid_t, timespec*);

std::atomic<long> readings{0};
timespec first_reading{};

long fail_from() {
    static const long value = [] {
        const char* text = std::getenv("TARNOVAL_TEST_CLOCK_FAIL_FROM");
        return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
    }();
    return value;
}

long jump_ms() {
    static const long value = [] {
        const char* text = std::getenv("TARNOVAL_TEST_CLOCK_JUMP_MS");
        return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
    }();
    return value;
}

void log_reading(long number, bool failed) {
    const char* name = std::getenv("TARNOVAL_TEST_CLOCK_LOG");
    if (name == nullptr) return;
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%ld %s\n", number, failed ? "failed" : "ok");
    if (length > 0) [[maybe_unused]]
        ssize_t ignored = ::write(fd, line, static_cast<std::size_t>(length));
    ::close(fd);
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
    static const auto real = reinterpret_cast<clock_gettime_fn>(::dlsym(RTLD_NEXT, "clock_gettime"));
    if (clock != CLOCK_MONOTONIC) return real(clock, time);
    const int saved_errno = errno;
    const long number = ++readings;
    const long first_failing = fail_from();
    const bool failed = first_failing > 0 && number >= first_failing;
    log_reading(number, failed);
    errno = saved_errno;
    if (failed) {
        errno = EINVAL;
        return -1;
    }
    const int result = real(clock, time);
    if (result != 0 || jump_ms() == 0) return result;
    if (number == 1) {
        first_reading = *time;
        return result;
    }
    const long long ns = static_cast<long long>(first_reading.tv_nsec) + (jump_ms() % 1000) * 1'000'000LL;
    time->tv_sec = first_reading.tv_sec + jump_ms() / 1000 + ns / 1'000'000'000;
    time->tv_nsec = static_cast<long>(ns % 1'000'000'000);
    return result;
}
