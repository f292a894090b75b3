// Feeds the option scanner arbitrary argument vectors and checks what must
// hold for any command line: the scan ends, it stays inside the arguments,
// arg_index never passes the count, and every result is a letter of the
// option string, '?' or -1.
//
// Input layout: byte 0 holds flags, the rest is split on NUL bytes into
// strings. Flag bit 0: the first string is the option string instead of the
// program's own. Bit 1: the next string's first byte is the switch character.
// Bit 2: keep calling after -1, as a careless caller would.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "options/scan_option.h"

namespace {

constexpr const char* program_spec = "tTkKI:i:O:o:Ss";

void check(bool condition) {
    if (!condition) std::abort();
}

// Each string gets its own allocation of exactly its length plus the zero,
// so that a read past an argument is caught by the address sanitizer.
std::unique_ptr<char[]> exact_copy(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<char[]> copy(new char[size + 1]);
    if (size != 0) std::memcpy(copy.get(), data, size);
    copy[size] = '\0';
    return copy;
}

struct Piece {
    std::unique_ptr<char[]> text;
    std::size_t size;
};

bool inside(const char* p, const std::vector<Piece>& args) {
    for (const Piece& piece : args)
        if (p >= piece.text.get() && p <= piece.text.get() + piece.size) return true;
    return false;
}

// The letter's place in the option string: 0 = not an option letter,
// 1 = takes no argument, 2 = takes one.
int letter_kind(const char* spec, int letter) {
    if (letter <= 0 || letter > 255 || letter == ':') return 0;
    const char* found = std::strchr(spec, letter);
    if (found == nullptr) return 0;
    return found[1] == ':' ? 2 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];

    std::vector<Piece> pieces;
    std::size_t start = 1;
    for (std::size_t i = 1; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            pieces.push_back({exact_copy(data + start, i - start), i - start});
            start = i + 1;
        }
    }
    std::size_t next = 0;
    std::unique_ptr<char[]> own_spec;
    const char* spec = program_spec;
    if ((flags & 1) != 0 && next < pieces.size()) {
        own_spec = std::move(pieces[next++].text);
        spec = own_spec.get();
    }
    char switch_char = '-';
    if ((flags & 2) != 0 && next < pieces.size()) switch_char = pieces[next++].text[0];
    const bool call_after_end = (flags & 4) != 0;

    std::vector<Piece> args;
    args.push_back({exact_copy(reinterpret_cast<const std::uint8_t*>("fuzz"), 4), 4});
    std::size_t characters = 0;
    for (; next < pieces.size(); ++next) {
        characters += pieces[next].size;
        args.push_back(std::move(pieces[next]));
    }
    std::vector<char*> argv;
    for (Piece& piece : args) argv.push_back(piece.text.get());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    options::OptionScanState& state = options::option_scan_state;
    state = {};
    state.report_errors = 0;
    state.switch_char = switch_char;

    // Every result other than -1 uses up at least one character, and every -1
    // that moves on uses up one argument, so this many calls always suffice.
    const std::size_t bound = characters + static_cast<std::size_t>(argc) + 2;
    std::size_t results = 0;
    std::size_t ends = 0;
    int last_index = state.arg_index;
    for (std::size_t calls = 0;; ++calls) {
        check(calls <= bound);
        errno = 0;
        const int result = options::scan_option(argc, argv.data(), spec);
        check(state.arg_index >= last_index);
        check(state.arg_index <= argc);
        check(state.switch_char != '\0');
        check(state.arg_pos == nullptr || inside(state.arg_pos, args));
        if (result == -1) {
            check(state.arg_pos == nullptr && state.option_arg == nullptr);
            ++ends;
            // Stop at the first -1, or once a call after -1 cannot move on.
            if (!call_after_end || state.arg_index == last_index || ends > static_cast<std::size_t>(argc)) break;
        } else if (result == '?' && (letter_kind(spec, '?') == 0 || errno == EINVAL)) {
            // A rejection; an option string may hold '?' as a letter of its own.
            check(errno == EINVAL);
            check(state.option_arg == nullptr);
            ++results;
        } else {
            const int kind = letter_kind(spec, result);
            check(kind != 0);
            if (kind == 2) {
                check(state.option_arg != nullptr && inside(state.option_arg, args));
                check(state.arg_pos == nullptr);
            } else {
                check(state.option_arg == nullptr);
            }
            ++results;
        }
        check(results <= characters);
        last_index = state.arg_index;
    }
    return 0;
}
