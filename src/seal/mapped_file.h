// A file's bytes mapped read-only. The check of the executable reads it
// this way: copying it into fresh memory cost more at start-up than
// hashing it.
#pragma once

#include <cstddef>

namespace seal {

struct MappedFile {
    const unsigned char* data;  // null for an empty file
    std::size_t size;
};

// 0, or the errno of the failure (EINVAL for a file that is not regular);
// `file` is then empty.
int map_file(const char* path, MappedFile& file);
void unmap_file(MappedFile& file);

}  // namespace seal
