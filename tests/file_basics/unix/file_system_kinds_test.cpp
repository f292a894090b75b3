// What a file system's kind decides: a reservation only where measured to
// pay, a size taken as no promise only on the kernel's own file systems.
#include <cstdint>
#include <cstdio>

#include <linux/magic.h>

#include <gtest/gtest.h>

#include "file_basics/file_system_kinds.h"

namespace {

TEST(FileSystemKinds, DecideReservationAndSizeByMagic) {
    struct Case {
        std::uint32_t type;
        bool reservation_pays;
        bool size_is_promise;
    };
    for (const Case& c :
         {Case{EXT4_SUPER_MAGIC, true, true}, Case{TMPFS_MAGIC, false, true}, Case{XFS_SUPER_MAGIC, false, true},
          Case{BTRFS_SUPER_MAGIC, false, true}, Case{PROC_SUPER_MAGIC, false, false}, Case{SYSFS_MAGIC, false, false},
          Case{0, false, true}}) {
        const file_basics::FileSystemKind kind = file_basics::file_system_kind(c.type);
        EXPECT_EQ(kind.reservation_pays, c.reservation_pays) << std::hex << c.type;
        EXPECT_EQ(kind.size_is_promise, c.size_is_promise) << std::hex << c.type;
    }
}

TEST(FileSystemKinds, AFileSystemThatCannotBeToldIsTheUsualKind) {
    const file_basics::FileSystemKind kind = file_basics::file_system_kind_of(-1);
    EXPECT_FALSE(kind.reservation_pays);
    EXPECT_TRUE(kind.size_is_promise);
}

TEST(FileSystemKinds, ProcIsTheKernelsOwn) {
    // The open file's own file system, through fstatfs: /proc's sizes are no promise.
    FILE* file = std::fopen("/proc/self/stat", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file_basics::file_system_kind_of(::fileno(file)).size_is_promise);
    std::fclose(file);
}

}  // namespace
