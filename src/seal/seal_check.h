// The check of the running executable against the seal that the build
// wrote into it.
#pragma once

#include <string>
#include <string_view>

namespace seal {

enum class Verdict {
    intact,      // the file carries this program's seal and matches it
    changed,     // the file was read, and its seal is missing or does not match
    unreadable,  // no file of this program could be read: nothing is known
};

struct SealCheck {
    Verdict verdict = Verdict::unreadable;
    std::string path;  // the file judged, or the one that could not be read
    int error = 0;     // errno of the failed read when unreadable
};

// Finds the running executable without relying on /proc alone: /proc/self/exe,
// then the name the kernel was given to start it (AT_EXECFN), then
// `started_as` (argv[0]; looked up in PATH when it holds no slash). The first
// of them that carries this program's seal is judged.
SealCheck check_running_executable(const char* started_as);

}  // namespace seal
