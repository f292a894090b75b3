#include "file_basics/file_system_kinds.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace file_basics {
namespace {

struct KindRow {
    std::uint32_t type;
    FileSystemKind kind;
};

// A new kind is a row. ext2, ext3 and ext4 share the magic; where a file
// has no extents the reservation is refused at once, which costs one call.
constexpr KindRow kinds[] = {
    {EXT4_SUPER_MAGIC, {.reservation_pays = true}},
    {PROC_SUPER_MAGIC, {.size_is_promise = false}},
    {SYSFS_MAGIC, {.size_is_promise = false}},
    {DEBUGFS_MAGIC, {.size_is_promise = false}},
    {TRACEFS_MAGIC, {.size_is_promise = false}},
    {SECURITYFS_MAGIC, {.size_is_promise = false}},
    {RAMFS_MAGIC, {.coarse_times = true}},
    {MSDOS_SUPER_MAGIC, {.coarse_times = true}},  // vfat and msdos alike
    {EXFAT_SUPER_MAGIC, {.coarse_times = true}},
    {ISOFS_SUPER_MAGIC, {.coarse_times = true}},
};

}  // namespace

FileSystemKind file_system_kind(std::uint32_t file_system_type) {
    for (const KindRow& row : kinds) {
        if (row.type == file_system_type) return row.kind;
    }
    return {};
}

FileSystemKind file_system_kind_of(NativeFile fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return {};
    // f_type is a signed word of the platform's size: compare its 32 bits.
    return file_system_kind(static_cast<std::uint32_t>(info.f_type));
}

}  // namespace file_basics
