// Part of the program alone, not of its libraries: the linked-in C++
// runtime's failures end the process without a throw.
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

// The build asks for them where it links the C++ runtime in; they belong to
// GNU's runtime alone.
#if defined(TARNOVAL_RUNTIME_FAILURE_HOOKS) && defined(__GLIBCXX__)
#define TARNOVAL_REPLACE_RUNTIME_THROWS 1
#endif

#ifdef TARNOVAL_REPLACE_RUNTIME_THROWS
// The linked-in C++ runtime reports its failures (no memory, a length past
// a container's limit) by throwing, and the program throws and catches
// nothing, so a throw could only end in std::terminate. The throw brings
// the unwinder and, through the terminate handler's report, a demangler
// into the program: half of the code the integrity check hashes at every
// start. These take the place of the runtime's throwing functions and
// end the program at once, with its reason and the same SIGABRT; the link
// then leaves the rest out. Weak, so that a runtime that needs its own
// still links (and only brings the throw back).
namespace {

void say(const char* text) {
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = ::write(2, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

[[noreturn]] void runtime_failure(const char* reason) {
    say("tarnoval: ");
    say(reason);
    say("\n");
    std::abort();
}

}  // namespace

// NOLINTBEGIN(cert-dcl58-cpp,bugprone-reserved-identifier): the runtime's own names, replaced on purpose
namespace std {
[[gnu::weak]] void __throw_bad_alloc() { runtime_failure("out of memory"); }
[[gnu::weak]] void __throw_bad_array_new_length() { runtime_failure("out of memory"); }
[[gnu::weak]] void __throw_bad_cast() { runtime_failure("internal error: bad cast"); }
[[gnu::weak]] void __throw_bad_typeid() { runtime_failure("internal error: bad typeid"); }
[[gnu::weak]] void __throw_bad_exception() { runtime_failure("internal error: bad exception"); }
[[gnu::weak]] void __throw_logic_error(const char* what) { runtime_failure(what); }
[[gnu::weak]] void __throw_domain_error(const char* what) { runtime_failure(what); }
[[gnu::weak]] void __throw_invalid_argument(const char* what) { runtime_failure(what); }
[[gnu::weak]] void __throw_length_error(const char* what) { runtime_failure(what); }
[[gnu::weak]] void __throw_out_of_range(const char* what) { runtime_failure(what); }
[[gnu::weak]] void __throw_out_of_range_fmt(const char* what, ...) { runtime_failure(what); }
[[gnu::weak]] void __throw_runtime_error(const char* what) { runtime_failure(what); }
[[gnu::weak]] void __throw_range_error(const char* what) { runtime_failure(what); }
[[gnu::weak]] void __throw_overflow_error(const char* what) { runtime_failure(what); }
[[gnu::weak]] void __throw_underflow_error(const char* what) { runtime_failure(what); }
}  // namespace std
// NOLINTEND(cert-dcl58-cpp,bugprone-reserved-identifier)

// The replaceable allocation functions, without the throw of std::bad_alloc.
void* operator new(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) runtime_failure("out of memory");
    return memory;
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif
