// The room for the whole copy, reserved at the start where it pays and
// given back by a run that does not complete.
#include "file_pair/space_reservation.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "file_pair/file_stream.h"

namespace file_pair {

bool reservation_pays(std::uint32_t file_system_type) {
    // ext2, ext3 and ext4 share the magic; where a file has no extents the
    // reservation is refused at once, which costs one call.
    return file_system_type == EXT4_SUPER_MAGIC;
}

bool reservation_pays_for(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return false;
    // f_type is a signed word of the platform's size: compare its 32 bits.
    return reservation_pays(static_cast<std::uint32_t>(info.f_type));
}

void reserve_space(FileStream& stream, std::int64_t length) {
    if (length <= 0 || stream.callers) return;
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) return;
    if (::lseek(stream.fd, 0, SEEK_CUR) != 0) return;
    if (!reservation_pays_for(stream.fd)) return;
    // The size stays as written: an unfinished copy never shows as whole.
    // A file system that cannot reserve, or a full one, is left to the
    // writes, which report it as before.
    if (::fallocate(stream.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) stream.reserved = length;
}

void give_back_reserved_space(const FileStream& stream) {
    if (stream.fd < 0 || stream.reserved <= stream.position) return;
    struct stat info {};
    if (::fstat(stream.fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    // A truncation to the size it has drops the blocks reserved beyond it
    // (ext4 does); a file system that keeps them may still punch them out.
    // Only our own output has any (reserve_space).
    [[maybe_unused]] const int truncated = ::ftruncate(stream.fd, info.st_size);
    const std::int64_t beyond = stream.reserved - info.st_size;
    if (beyond > 0) {
        static_cast<void>(::fallocate(stream.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, info.st_size,
                                      static_cast<off_t>(beyond)));
    }
}

}  // namespace file_pair
