// A library of the test's own with the running check linked in: sealed by
// the build like the program, loaded by the test from copies of it, each
// copy at a base of its own (the second one away from the base it was
// linked for, so the loader relocates it).
#include "seal/seal_check.h"

extern "C" {

[[gnu::dllexport]] int probe_check() { return seal::check_running_image() == seal::Verdict::intact ? 1 : 0; }

// Pointers among the read-only data: a load away from the library's base
// rewrites them.
[[gnu::dllexport]] extern const char* const probe_words[3];
const char* const probe_words[3] = {"alpha", "beta", "gamma"};

// Code that never runs: a byte the test changes.
[[gnu::dllexport]] int probe_unused(int x) { return x * 7 + 3; }
}
