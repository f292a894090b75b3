#include "seal/seal_check.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <vector>

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "seal/mapped_file.h"
#include "seal/seal_format.h"

namespace seal {
namespace {

// The build tool fills the digest in the file; volatile keeps the compiler
// from folding the marker into the code as constants, so the marker occurs
// in the file exactly once.
[[gnu::used, gnu::section(".tarnoval_seal")]] const volatile SealRecord executable_seal = unsealed_record();

template <typename Bytes>
bool same_bytes(const Bytes& own, const unsigned char* stored, std::size_t size) {
    unsigned char difference = 0;
    for (std::size_t i = 0; i < size; ++i) difference |= static_cast<unsigned char>(stored[i] ^ own[i]);
    return difference == 0;
}

enum class Carries { seal, other_seal, no_seal };

// Whether `file` carries this program's record, whose digest (read from the
// running image) must be the one stored in the file: a file of another build
// is not the running program.
Carries carries_own_seal(std::span<const unsigned char> file, std::size_t& record_offset) {
    std::array<unsigned char, marker_size> own_marker{};
    for (std::size_t i = 0; i < own_marker.size(); ++i) own_marker[i] = executable_seal.marker[i];
    const auto offset = find_record(file, own_marker);
    if (!offset) return Carries::no_seal;
    std::array<unsigned char, digest_size> own_digest{};
    for (std::size_t i = 0; i < own_digest.size(); ++i) own_digest[i] = executable_seal.digest[i];
    record_offset = *offset;
    return same_bytes(own_digest, file.data() + *offset + marker_size, digest_size) ? Carries::seal
                                                                                     : Carries::other_seal;
}

Verdict judge(std::span<const unsigned char> file, std::size_t record_offset) {
    const auto expected = loaded_digest(file, record_offset);
    if (!expected) return Verdict::changed;
    return same_bytes(*expected, file.data() + record_offset + marker_size, digest_size) ? Verdict::intact
                                                                                         : Verdict::changed;
}

// argv[0] as a shell found it: as it stands with a slash, else the first
// executable file of that name along PATH.
std::string resolve_started_as(const char* started_as) {
    if (started_as == nullptr || *started_as == '\0') return {};
    std::string name = started_as;
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    const std::string_view directories = path;
    std::size_t start = 0;
    while (start <= directories.size()) {
        std::size_t end = directories.find(':', start);
        if (end == std::string_view::npos) end = directories.size();
        std::string directory(directories.substr(start, end - start));
        std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

SealCheck check_running_executable(const char* started_as) {
    std::vector<std::string> candidates = {"/proc/self/exe"};
    // getauxval gives the address of the name as a number.
    if (const auto execfn = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));  // NOLINT(performance-no-int-to-ptr)
        execfn != nullptr) {
        candidates.emplace_back(execfn);
    }
    if (std::string resolved = resolve_started_as(started_as); !resolved.empty()) candidates.push_back(resolved);

    SealCheck unread;       // the most telling read failure
    SealCheck without_own;  // a readable candidate that lacks this program's seal
    bool read_any = false;
    for (const std::string& path : candidates) {
        MappedFile mapped;
        const int error = map_file(path.c_str(), mapped);
        if (error != 0) {
            // "Not there" says less than "not allowed", and a name the program
            // was started by says more than /proc's: keep the last other reason.
            if (unread.error == 0 || error != ENOENT) unread = {Verdict::unreadable, path, error};
            continue;
        }
        const std::span<const unsigned char> file(mapped.data, mapped.size);
        std::size_t record_offset = 0;
        const Carries carries = carries_own_seal(file, record_offset);
        const Verdict verdict = carries == Carries::seal ? judge(file, record_offset) : Verdict::changed;
        unmap_file(mapped);
        if (carries == Carries::seal) return {verdict, path, 0};
        // Started through the dynamic loader, /proc/self/exe names the
        // loader; a file of another build is another program.
        if (!read_any) without_own = {Verdict::changed, path, 0};
        read_any = true;
    }
    return read_any ? without_own : unread;
}

}  // namespace seal
