#include "seal/seal_check.h"

#include <array>
#include <span>
#include <string>

#include "seal/mapped_file.h"
#include "seal/seal_format.h"

namespace seal {
namespace {

// The build tool fills the digest in the file; volatile keeps the compiler
// from folding the marker into the code as constants, so the marker occurs
// in the file exactly once.
[[gnu::used, gnu::section(".tarnoval_seal")]] const volatile SealRecord executable_seal = unsealed_record();

}  // namespace

bool verify_seal(std::string_view path) {
    MappedFile mapped;
    if (map_file(std::string(path).c_str(), mapped) != 0) return false;
    const std::span<const unsigned char> file(mapped.data, mapped.size);
    std::array<unsigned char, marker_size> own_marker{};
    for (std::size_t i = 0; i < own_marker.size(); ++i) own_marker[i] = executable_seal.marker[i];
    const auto offset = find_record(file, own_marker);
    if (!offset) {
        unmap_file(mapped);
        return false;
    }
    const Digest expected = file_digest(file, *offset);
    const unsigned char* stored = file.data() + *offset + marker_size;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < digest_size; ++i) difference |= stored[i] ^ expected[i];
    unmap_file(mapped);
    return difference == 0;
}

}  // namespace seal
