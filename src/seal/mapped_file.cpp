/*
 * Maps a whole regular file and closes its descriptor before returning, since the mapping outlives
 * it; unmap_file later releases the pages.
 */
#include "seal/mapped_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace seal {

int map_file(const char* path, MappedFile& file) {
    file = {nullptr, 0};
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat info {};
    // Stays 0 for an empty file, which is not mapped because mmap rejects a length of zero.
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        // Saved here because the close below may overwrite errno.
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else if (info.st_size > 0) {
        // Populated at once: one call instead of a fault per few pages.
        void* bytes = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                             fd, 0);
        if (bytes == MAP_FAILED) {
            error = errno;
        } else {
            file = {static_cast<const unsigned char*>(bytes), static_cast<std::size_t>(info.st_size)};
        }
    }
    ::close(fd);
    return error;
}

void unmap_file(MappedFile& file) {
    // The reset below lets a second call find null and do nothing.
    if (file.data != nullptr) ::munmap(const_cast<unsigned char*>(file.data), file.size);
    file = {nullptr, 0};
}

}  // namespace seal
