#include "seal/seal_check.h"

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "seal/seal_format.h"

namespace seal {
namespace {

// The build tool fills the digest in the file; volatile keeps the compiler
// from folding the marker into the code as constants, so the marker occurs
// in the file exactly once.
[[gnu::used, gnu::section(".tarnoval_seal")]] const volatile SealRecord executable_seal = unsealed_record();

bool read_whole_file(std::string_view path, std::vector<unsigned char>& bytes) {
    const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got > 0) {
                done += static_cast<std::size_t>(got);
            } else if (got == 0 || errno != EINTR) {
                ok = false;
            }
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool verify_seal(std::string_view path) {
    std::vector<unsigned char> file;
    if (!read_whole_file(path, file)) return false;
    std::array<unsigned char, marker_size> own_marker{};
    for (std::size_t i = 0; i < own_marker.size(); ++i) own_marker[i] = executable_seal.marker[i];
    const auto offset = find_record(file, own_marker);
    if (!offset) return false;
    const Digest expected = file_digest(file, *offset);
    const unsigned char* stored = file.data() + *offset + marker_size;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < digest_size; ++i) difference |= stored[i] ^ expected[i];
    return difference == 0;
}

}  // namespace seal
