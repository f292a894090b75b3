// Preload library for the tests: makes reads from or writes to one named
// file fail with a chosen error once a chosen number of bytes has passed,
// the way a failing disk or a full file system does in mid-file.
//
//   TARNOVAL_TEST_IO_FAIL_NAME=PATH    the name exactly as the program opens it
//   TARNOVAL_TEST_IO_FAIL_AFTER=N      bytes that still pass (the transfer
//                                      that crosses N is cut short at N)
//   TARNOVAL_TEST_IO_FAIL_ERRNO=E      the error number (5 EIO, 28 ENOSPC)
//
// Without TARNOVAL_TEST_IO_FAIL_AFTER every byte passes; on the same file:
//
//   TARNOVAL_TEST_IO_SHORT_WRITES=N    each write takes at most N bytes
//   TARNOVAL_TEST_IO_FAIL_FSYNC=E      fsync fails with error E
//   TARNOVAL_TEST_IO_FAIL_CLOSE=E      close closes, then reports error E
//   TARNOVAL_TEST_IO_FSYNC_GATE=PATH   fsync first creates PATH.reached, then
//                                      waits (up to 60 s) until PATH.go exists:
//                                      the test acts between the pass and
//                                      the exit routine
//   TARNOVAL_TEST_IO_EOF_AFTER=N       reads give the end of the file once N
//                                      bytes have passed (a file that ends
//                                      before its size)
//
// On any file, whether watched or not:
//
//   TARNOVAL_TEST_IO_FAIL_DIR_FSYNC=E  fsync of a directory fails with error E
//   TARNOVAL_TEST_IO_FAIL_FLOCK=E      flock fails with error E (37 ENOLCK:
//                                      a network mount without a lock service)
//   TARNOVAL_TEST_UNLINK_GATE=PATH     unlink and unlinkat first create
//                                      PATH.reached, then wait (up to 60 s)
//                                      until PATH.go exists
//
//   TARNOVAL_TEST_IO_LOG=FILE          gets a line "fsync PATH" for every
//                                      fsync and "unlink PATH" for every
//                                      deletion, in the order they happen
//
// Around the deletion and the reading back, for races that must be met
// every time:
//
//   TARNOVAL_TEST_RENAME_GATE=PATH     rename, renameat and renameat2 first
//                                      pass the gate (as the unlink gate)
//   TARNOVAL_TEST_IO_FAIL_RENAME=E     rename, renameat and renameat2 fail
//                                      with error E (22 EINVAL: a file
//                                      system that cannot rename without
//                                      replacing)
//   TARNOVAL_TEST_READ_BACK_GATE=PATH  once the watched file was synced, the
//                                      first read of it through another
//                                      descriptor passes the gate
//   TARNOVAL_TEST_IO_REWRITE_AT_END=N  the read that gives the end of the
//                                      watched file first rewrites its byte
//                                      at offset N (another value, the size
//                                      kept), through a descriptor of its
//                                      own, and logs "times kept" or "times
//                                      moved" to TARNOVAL_TEST_IO_LOG
//
// Every other file and descriptor passes through untouched.
//
// Slow reads, as from a network or a slow disk, on another named file:
//
//   TARNOVAL_TEST_SLOW_READ_NAME=PATH  the name exactly as the program opens it
//   TARNOVAL_TEST_SLOW_READ_MS=N       every read of it takes N milliseconds
//   TARNOVAL_TEST_SLOW_READ_CHUNK=N    and gives at most N bytes (0: no limit)
//   TARNOVAL_TEST_SLOW_READ_LOG=FILE   gets a line "read K" as read K begins
//
// What reaches the terminal, and when, for the pace of the frames:
//
//   TARNOVAL_TEST_TIMED_LOG=FILE       gets a line "US read K" as read K of
//                                      the slow file begins and "US tty N"
//                                      for every write of N bytes to a
//                                      terminal (US: microseconds of a
//                                      clock the clock preload leaves alone)

// The C library's fortified inline read and open would clash with the
// definitions here.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace {

using open_fn = int (*)(const char*, int, ...);
using read_fn = ssize_t (*)(int, void*, size_t);
using write_fn = ssize_t (*)(int, const void*, size_t);
using close_fn = int (*)(int);

std::atomic<int> watched_fd{-1};
std::atomic<long long> passed{0};

long long setting(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
}

// How much of a transfer of `count` bytes may pass; -1 with errno set
// when none may.
ssize_t allowance(int fd, size_t count) {
    if (fd < 0 || fd != watched_fd.load()) return static_cast<ssize_t>(count);
    if (std::getenv("TARNOVAL_TEST_IO_FAIL_AFTER") == nullptr) return static_cast<ssize_t>(count);
    const long long left = setting("TARNOVAL_TEST_IO_FAIL_AFTER") - passed.load();
    if (left <= 0 && count > 0) {
        errno = static_cast<int>(setting("TARNOVAL_TEST_IO_FAIL_ERRNO"));
        return -1;
    }
    return static_cast<ssize_t>(static_cast<long long>(count) < left ? static_cast<long long>(count) : left);
}

}  // namespace

// --- slow reads ---
namespace {

std::atomic<int> slow_fd{-1};
std::atomic<long long> slow_reads{0};

void slow_read_opened(const char* path, int fd) {
    const char* name = std::getenv("TARNOVAL_TEST_SLOW_READ_NAME");
    if (fd >= 0 && name != nullptr && std::strcmp(path, name) == 0) {
        slow_fd = fd;
        slow_reads = 0;
    }
}

// Appends `line` to the file the environment variable `variable` names,
// if it is set, through the real calls (the wrapped ones would log too).
void append_to_log(const char* variable, std::string_view line) {
    const char* name = std::getenv(variable);
    if (name == nullptr) return;
    static const auto real_open = reinterpret_cast<open_fn>(::dlsym(RTLD_NEXT, "open"));
    static const auto real_write = reinterpret_cast<write_fn>(::dlsym(RTLD_NEXT, "write"));
    static const auto real_close = reinterpret_cast<close_fn>(::dlsym(RTLD_NEXT, "close"));
    const int fd = real_open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t ignored = real_write(fd, line.data(), line.size());
    real_close(fd);
}

void slow_read_log(long long number) {
    char line[32];
    const int length = std::snprintf(line, sizeof line, "read %lld\n", number);
    if (length > 0) append_to_log("TARNOVAL_TEST_SLOW_READ_LOG", std::string_view(line, static_cast<size_t>(length)));
}

// A line "US WHAT N" in the timed log, if there is one.
void timed_log(const char* what, long long number) {
    if (std::getenv("TARNOVAL_TEST_TIMED_LOG") == nullptr) return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    const long long us = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%lld %s %lld\n", us, what, number);
    if (length > 0) append_to_log("TARNOVAL_TEST_TIMED_LOG", std::string_view(line, static_cast<size_t>(length)));
}

void slow_read_closed(int fd) {
    if (fd >= 0 && fd == slow_fd.load()) slow_fd = -1;
}

// Waits the whole delay (signals do not cut it short) and returns how many
// of `count` bytes the read may give.
size_t slow_read_wait(int fd, size_t count) {
    if (fd < 0 || fd != slow_fd.load()) return count;
    slow_read_log(++slow_reads);
    timed_log("read", slow_reads.load());
    const long long ms = setting("TARNOVAL_TEST_SLOW_READ_MS");
    timespec delay{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
    const long long chunk = setting("TARNOVAL_TEST_SLOW_READ_CHUNK");
    return chunk > 0 && static_cast<long long>(count) > chunk ? static_cast<size_t>(chunk) : count;
}

}  // namespace

// --- the gates around the deletion and the reading back ---
namespace {

void pass_gate(const char* gate);
void log_event(const char* what, const char* path);

// The watched file's identity once it was synced: the reading back opens
// it anew, under another name.
std::atomic<bool> synced{false};
std::atomic<dev_t> synced_device{0};
std::atomic<ino_t> synced_inode{0};
std::atomic<bool> read_back_gate_passed{false};

void read_back_gate(int fd) {
    const char* gate = std::getenv("TARNOVAL_TEST_READ_BACK_GATE");
    if (gate == nullptr || !synced.load() || read_back_gate_passed.load() || fd < 0 || fd == watched_fd.load()) return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_dev != synced_device.load() || info.st_ino != synced_inode.load()) return;
    read_back_gate_passed = true;
    pass_gate(gate);
}

std::atomic<bool> rewritten{false};

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Another program's same-size rewrite, right after the read gave the end.
void rewrite_at_end(int fd) {
    const char* offset_text = std::getenv("TARNOVAL_TEST_IO_REWRITE_AT_END");
    if (offset_text == nullptr || fd < 0 || fd != watched_fd.load() || rewritten.exchange(true)) return;
    const off_t offset = std::strtoll(offset_text, nullptr, 10);
    static const auto real_open = reinterpret_cast<open_fn>(::dlsym(RTLD_NEXT, "open"));
    static const auto real_pread = reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(
        ::dlsym(RTLD_NEXT, "pread64"));
    static const auto real_close = reinterpret_cast<close_fn>(::dlsym(RTLD_NEXT, "close"));
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int own = real_open(self.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (own < 0) return;
    struct stat before {
    }, after{};
    unsigned char byte = 0;
    ::fstat(own, &before);
    if (real_pread(own, &byte, 1, offset) == 1) {
        byte ^= 1;  // another byte, and another once upper-cased
        [[maybe_unused]] const ssize_t put = ::pwrite(own, &byte, 1, offset);
    }
    ::fstat(own, &after);
    real_close(own);
    const bool kept = same_time(before.st_mtim, after.st_mtim) && same_time(before.st_ctim, after.st_ctim);
    log_event(kept ? "times kept" : "times moved", self.c_str());
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    static const auto real = reinterpret_cast<open_fn>(::dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    const int fd = real(path, flags, mode);
    const char* name = std::getenv("TARNOVAL_TEST_IO_FAIL_NAME");
    if (fd >= 0 && name != nullptr && std::strcmp(path, name) == 0) {
        watched_fd = fd;
        passed = 0;
    }
    slow_read_opened(path, fd);
    return fd;
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static const auto real = reinterpret_cast<read_fn>(::dlsym(RTLD_NEXT, "read"));
    if (fd >= 0 && fd == watched_fd.load() && std::getenv("TARNOVAL_TEST_IO_EOF_AFTER") != nullptr) {
        const long long left = setting("TARNOVAL_TEST_IO_EOF_AFTER") - passed.load();
        if (left <= 0) return 0;
        if (static_cast<long long>(count) > left) count = static_cast<size_t>(left);
    }
    const ssize_t allowed = allowance(fd, slow_read_wait(fd, count));
    if (allowed < 0) return -1;
    read_back_gate(fd);
    const ssize_t got = real(fd, buffer, static_cast<size_t>(allowed));
    if (got > 0 && fd == watched_fd.load()) passed += got;
    if (got == 0 && count > 0) rewrite_at_end(fd);
    return got;
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    static const auto real = reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(::dlsym(RTLD_NEXT, "pread64"));
    read_back_gate(fd);
    return real(fd, buffer, count, offset);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = reinterpret_cast<write_fn>(::dlsym(RTLD_NEXT, "write"));
    const long long cap = setting("TARNOVAL_TEST_IO_SHORT_WRITES");
    if (cap > 0 && fd >= 0 && fd == watched_fd.load() && static_cast<long long>(count) > cap) {
        count = static_cast<size_t>(cap);
    }
    const ssize_t allowed = allowance(fd, count);
    if (allowed < 0) return -1;
    const ssize_t put = real(fd, buffer, static_cast<size_t>(allowed));
    if (put > 0 && fd == watched_fd.load()) passed += put;
    if (put > 0 && std::getenv("TARNOVAL_TEST_TIMED_LOG") != nullptr) {
        const int saved_errno = errno;  // isatty sets it for any other file
        if (::isatty(fd) == 1) timed_log("tty", put);
        errno = saved_errno;
    }
    return put;
}

extern "C" int close(int fd) {
    static const auto real = reinterpret_cast<close_fn>(::dlsym(RTLD_NEXT, "close"));
    const bool watched = fd >= 0 && fd == watched_fd.load();
    if (watched) watched_fd = -1;
    slow_read_closed(fd);
    const int result = real(fd);
    const int error = static_cast<int>(setting("TARNOVAL_TEST_IO_FAIL_CLOSE"));
    if (!watched || result != 0 || error == 0) return result;
    errno = error;
    return -1;
}

namespace {

void log_event(const char* what, const char* path) {
    append_to_log("TARNOVAL_TEST_IO_LOG", std::string(what) + " " + path + "\n");
}

void log_fsync(int fd) {
    char path[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(self.c_str(), path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    log_event("fsync", path);
}

// Creates GATE.reached, then waits (up to 60 s) until GATE.go exists.
void pass_gate(const char* gate) {
    const std::string reached = std::string(gate) + ".reached", go = std::string(gate) + ".go";
    static const auto real_open = reinterpret_cast<open_fn>(::dlsym(RTLD_NEXT, "open"));
    const int marker = real_open(reached.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (marker >= 0) ::close(marker);
    struct stat info {};
    for (int waited = 0; waited < 6000 && ::stat(go.c_str(), &info) != 0; ++waited) {
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

extern "C" int unlink(const char* path) {
    static const auto real = reinterpret_cast<int (*)(const char*)>(::dlsym(RTLD_NEXT, "unlink"));
    log_event("unlink", path);
    if (const char* gate = std::getenv("TARNOVAL_TEST_UNLINK_GATE")) pass_gate(gate);
    return real(path);
}

extern "C" int unlinkat(int directory, const char* path, int flags) {
    static const auto real = reinterpret_cast<int (*)(int, const char*, int)>(::dlsym(RTLD_NEXT, "unlinkat"));
    log_event("unlink", path);
    if (const char* gate = std::getenv("TARNOVAL_TEST_UNLINK_GATE")) pass_gate(gate);
    return real(directory, path, flags);
}

extern "C" int flock(int fd, int operation) {
    static const auto real = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
    const int error = static_cast<int>(setting("TARNOVAL_TEST_IO_FAIL_FLOCK"));
    if (error == 0) return real(fd, operation);
    errno = error;
    return -1;
}

extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    log_fsync(fd);
    struct stat target {};
    const int directory_error = static_cast<int>(setting("TARNOVAL_TEST_IO_FAIL_DIR_FSYNC"));
    if (directory_error != 0 && ::fstat(fd, &target) == 0 && S_ISDIR(target.st_mode)) {
        errno = directory_error;
        return -1;
    }
    if (fd < 0 || fd != watched_fd.load()) return real(fd);
    if (const char* gate = std::getenv("TARNOVAL_TEST_IO_FSYNC_GATE")) pass_gate(gate);
    const int error = static_cast<int>(setting("TARNOVAL_TEST_IO_FAIL_FSYNC"));
    if (error != 0) {
        errno = error;
        return -1;
    }
    struct stat synced_file {};
    if (::fstat(fd, &synced_file) == 0) {
        synced_device = synced_file.st_dev;
        synced_inode = synced_file.st_ino;
        synced = true;
    }
    return real(fd);
}

namespace {

int renamed(const char* path) {
    log_event("rename", path);
    if (const char* gate = std::getenv("TARNOVAL_TEST_RENAME_GATE")) pass_gate(gate);
    const int error = static_cast<int>(setting("TARNOVAL_TEST_IO_FAIL_RENAME"));
    if (error == 0) return 0;
    errno = error;
    return -1;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    return renamed(from) != 0 ? -1 : real(from, to);
}

extern "C" int renameat(int from_directory, const char* from, int to_directory, const char* to) {
    static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*)>(
        ::dlsym(RTLD_NEXT, "renameat"));
    return renamed(from) != 0 ? -1 : real(from_directory, from, to_directory, to);
}

extern "C" int renameat2(int from_directory, const char* from, int to_directory, const char* to, unsigned flags) {
    static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(
        ::dlsym(RTLD_NEXT, "renameat2"));
    return renamed(from) != 0 ? -1 : real(from_directory, from, to_directory, to, flags);
}
