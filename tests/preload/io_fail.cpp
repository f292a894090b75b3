// Preload library for the tests: makes reads from or writes to one named
// file fail with a chosen error once a chosen number of bytes has passed,
// the way a failing disk or a full file system does in mid-file.
//
//   TARNOVAL_TEST_IO_FAIL_NAME=PATH    the name exactly as the program opens it
//   TARNOVAL_TEST_IO_FAIL_AFTER=N      bytes that still pass (the transfer
//                                      that crosses N is cut short at N)
//   TARNOVAL_TEST_IO_FAIL_ERRNO=E      the error number (5 EIO, 28 ENOSPC)
//
// Every other file and descriptor passes through untouched.
// The C library's fortified inline read and open would clash with the
// definitions here.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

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
    const long long left = setting("TARNOVAL_TEST_IO_FAIL_AFTER") - passed.load();
    if (left <= 0 && count > 0) {
        errno = static_cast<int>(setting("TARNOVAL_TEST_IO_FAIL_ERRNO"));
        return -1;
    }
    return static_cast<ssize_t>(static_cast<long long>(count) < left ? static_cast<long long>(count) : left);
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
    return fd;
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static const auto real = reinterpret_cast<read_fn>(::dlsym(RTLD_NEXT, "read"));
    const ssize_t allowed = allowance(fd, count);
    if (allowed < 0) return -1;
    const ssize_t got = real(fd, buffer, static_cast<size_t>(allowed));
    if (got > 0 && fd == watched_fd.load()) passed += got;
    return got;
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = reinterpret_cast<write_fn>(::dlsym(RTLD_NEXT, "write"));
    const ssize_t allowed = allowance(fd, count);
    if (allowed < 0) return -1;
    const ssize_t put = real(fd, buffer, static_cast<size_t>(allowed));
    if (put > 0 && fd == watched_fd.load()) passed += put;
    return put;
}

extern "C" int close(int fd) {
    static const auto real = reinterpret_cast<close_fn>(::dlsym(RTLD_NEXT, "close"));
    if (fd >= 0 && fd == watched_fd.load()) watched_fd = -1;
    return real(fd);
}
