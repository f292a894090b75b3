// Build tool: writes the digest of an executable's loaded segments into its
// seal record. It runs on the build machine and reads executables of any
// ELF class and byte order.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "seal/seal_format.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seal_binary EXECUTABLE\n");
        return 2;
    }
    std::vector<unsigned char> file;
    {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::perror(argv[1]);
            return 1;
        }
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto offset = seal::find_record(file, seal::marker);
    if (!offset) {
        std::fprintf(stderr, "seal_binary: %s: no unique seal record\n", argv[1]);
        return 1;
    }
    const auto digest = seal::loaded_digest(file, *offset);
    if (!digest) {
        std::fprintf(stderr, "seal_binary: %s: not an ELF file with its seal record in a loaded segment\n", argv[1]);
        return 1;
    }
    std::fstream out(argv[1], std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(*offset + seal::marker_size));
    out.write(reinterpret_cast<const char*>(digest->data()), static_cast<std::streamsize>(digest->size()));
    out.flush();
    if (!out) {
        std::fprintf(stderr, "seal_binary: %s: cannot write the seal\n", argv[1]);
        return 1;
    }
    return 0;
}
