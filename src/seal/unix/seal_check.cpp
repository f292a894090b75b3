#include "seal/seal_check.h"

#include <cstdint>
#include <cstring>

#include <link.h>

#include "seal/seal_format.h"
#include "seal/lane_hash.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARNOVAL_SEAL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNOVAL_SEAL_ASAN 1
#endif
#endif

namespace seal {
namespace {

// The build tool fills in the digest, the address and the ranges in the
// file; volatile keeps the compiler from folding the unsealed contents into
// the code as constants.
[[gnu::used, gnu::section(".tarnoval_seal")]] const volatile SealRecord executable_seal = unsealed_record();

struct MainProgram {
    const ElfW(Phdr) * headers = nullptr;
    std::size_t count = 0;
    std::uintptr_t bias = 0;
    bool found = false;
};

// The first object the loader reports is the program itself.
int take_first(dl_phdr_info* info, std::size_t, void* data) {
    auto* program = static_cast<MainProgram*>(data);
    *program = {info->dlpi_phdr, info->dlpi_phnum, info->dlpi_addr, true};
    return 1;
}

// Whether the loader mapped all of `range` read-only from the file.
bool mapped_read_only(const MainProgram& program, const Range& range) {
    for (std::size_t i = 0; i < program.count; ++i) {
        const ElfW(Phdr)& header = program.headers[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) continue;
        if (range.address >= header.p_vaddr && range.address - header.p_vaddr <= header.p_filesz &&
            range.size <= header.p_filesz - (range.address - header.p_vaddr)) {
            return true;
        }
    }
    return false;
}

#ifdef TARNOVAL_SEAL_ASAN
// The sanitizer guards the space around each constant with bytes it marks
// as forbidden; the hash reads past them through a copy made here, which it
// does not watch.
[[gnu::no_sanitize_address]] void copy_unwatched(unsigned char* to, const unsigned char* from, std::size_t size) {
    const volatile unsigned char* source = from;
    for (std::size_t i = 0; i < size; ++i) to[i] = source[i];
}
#endif

void hash_mapped(lane_hash::Context& context, const unsigned char* bytes, std::size_t size) {
#ifdef TARNOVAL_SEAL_ASAN
    unsigned char piece[4096];
    for (std::size_t done = 0; done < size;) {
        const std::size_t step = size - done < sizeof piece ? size - done : sizeof piece;
        copy_unwatched(piece, bytes + done, step);
        lane_hash::update(context, std::span<const unsigned char>(piece, step));
        done += step;
    }
#else
    lane_hash::update(context, std::span<const unsigned char>(bytes, size));
#endif
}

}  // namespace

Verdict check_running_image() {
    const SealRecord record = stored_record(executable_seal);

    // An unsealed build has no ranges.
    const std::uint64_t count = native_number(record.count);
    if (count == 0 || count > max_ranges) return Verdict::changed;
    MainProgram program;
    dl_iterate_phdr(take_first, &program);
    // Where the loader put the record, against where the link put it.
    const auto record_at = reinterpret_cast<std::uintptr_t>(&executable_seal);
    if (!program.found || record_at - native_number(record.address) != program.bias) return Verdict::changed;

    lane_hash::Context context;
    start_digest(context, record);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Range range{native_number(record.ranges[i][0]), native_number(record.ranges[i][1])};
        if (!mapped_read_only(program, range)) return Verdict::changed;
        // The loader's mapping of our own file, at the address it chose.
        const auto* bytes = reinterpret_cast<const unsigned char*>(  // NOLINT(performance-no-int-to-ptr)
            program.bias + static_cast<std::uintptr_t>(range.address));
        hash_mapped(context, bytes, static_cast<std::size_t>(range.size));
    }
    return digest_matches(context, record) ? Verdict::intact : Verdict::changed;
}

}  // namespace seal
