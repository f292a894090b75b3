// The check of the running program against the seal that the build wrote
// into it.
#pragma once

namespace seal {

enum class Verdict {
    intact,   // the code and text the loader mapped match the seal
    changed,  // they do not, or the seal is missing or damaged
};

// Hashes the ranges the seal names where the loader mapped them: no file
// is opened and nothing is copied, so the check works without /proc and
// for a program its user may run but not read.
Verdict check_running_image();

}  // namespace seal
