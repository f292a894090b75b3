// Preload library for the tests: the machine has no /proc (a chroot, a bare
// container). Every open of a path under /proc fails with ENOENT; every
// other open passes through untouched.
// Both the plain and the 64-bit names are defined here, so the headers must
// not turn the one into the other, nor put a fortified inline open there.
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

using open_fn = int (*)(const char*, int, ...);
using openat_fn = int (*)(int, const char*, int, ...);

bool under_proc(const char* path) {
    if (path == nullptr) return false;
    return std::strncmp(path, "/proc/", 6) == 0;
}

mode_t mode_argument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int pass_open(const char* name, const char* path, int flags, mode_t mode) {
    const auto real = reinterpret_cast<open_fn>(::dlsym(RTLD_NEXT, name));
    return real(path, flags, mode);
}

int pass_openat(const char* name, int directory, const char* path, int flags, mode_t mode) {
    const auto real = reinterpret_cast<openat_fn>(::dlsym(RTLD_NEXT, name));
    return real(directory, path, flags, mode);
}

}  // namespace

extern "C" {

#define TARNOVAL_NO_PROC_OPEN(function)                      \
    int function(const char* path, int flags, ...) {         \
        va_list arguments;                                   \
        va_start(arguments, flags);                          \
        const mode_t mode = mode_argument(flags, arguments); \
        va_end(arguments);                                   \
        if (under_proc(path)) {                              \
            errno = ENOENT;                                  \
            return -1;                                       \
        }                                                    \
        return pass_open(#function, path, flags, mode);      \
    }

#define TARNOVAL_NO_PROC_OPENAT(function)                            \
    int function(int directory, const char* path, int flags, ...) {  \
        va_list arguments;                                           \
        va_start(arguments, flags);                                  \
        const mode_t mode = mode_argument(flags, arguments);         \
        va_end(arguments);                                           \
        if (under_proc(path)) {                                      \
            errno = ENOENT;                                          \
            return -1;                                               \
        }                                                            \
        return pass_openat(#function, directory, path, flags, mode); \
    }

TARNOVAL_NO_PROC_OPEN(open)
TARNOVAL_NO_PROC_OPEN(open64)
TARNOVAL_NO_PROC_OPENAT(openat)
TARNOVAL_NO_PROC_OPENAT(openat64)

}  // extern "C"
