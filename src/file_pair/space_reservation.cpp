#include "file_pair/space_reservation.h"

#include <linux/magic.h>
#include <sys/vfs.h>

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

}  // namespace file_pair
