// Build tool: writes the seal record (the digest of the code and text, the
// ranges it covers and the record's own address) into an executable. It
// runs on the build machine and reads executables of any ELF class and byte
// order, and PE images (a Windows program or library). Sealing again is
// harmless: the record is rewritten as a whole, so a packager may re-seal
// after a post-link step that moved code or text.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "seal/pe_seal.h"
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
    const bool pe = file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
    const auto plan = pe ? seal::plan_pe_seal(file) : seal::plan_seal(file);
    if (!plan && pe) {
        std::fprintf(stderr,
                     "seal_binary: %s: not a PE file with a %s record, at most %zu ranges of code and text "
                     "and base relocations of 32 or 64 bits within them\n",
                     argv[1], seal::pe_record_section, seal::max_ranges);
        return 1;
    }
    if (!plan) {
        std::fprintf(stderr,
                     "seal_binary: %s: not an ELF file with its section table, a %s record and at most %zu "
                     "ranges of code and text\n",
                     argv[1], seal::record_section, seal::max_ranges);
        return 1;
    }
    std::fstream out(argv[1], std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(plan->record_offset));
    out.write(reinterpret_cast<const char*>(&plan->record), static_cast<std::streamsize>(sizeof plan->record));
    out.flush();
    if (!out) {
        std::fprintf(stderr, "seal_binary: %s: cannot write the seal\n", argv[1]);
        return 1;
    }
    return 0;
}
