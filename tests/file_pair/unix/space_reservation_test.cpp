// The output's length is reserved only where that pays: on ext4, never on
// tmpfs (where it would allocate and zero every page before the copy
// writes it). Checked on real files by the blocks the file system holds;
// which kinds pay is decided in file_basics.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_pair/space_reservation.h"

namespace {

constexpr std::int64_t length = 4 * 1024 * 1024;

blkcnt_t blocks_after_reserving(int fd, std::int64_t reserved = length) {
    file_pair::OutputFile output;
    output.fd = fd;
    file_pair::reserve_space(output, reserved);
    struct stat info {};
    EXPECT_EQ(::fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, 0) << "a reservation must leave the size as written";
    return info.st_blocks;
}

TEST(SpaceReservation, TmpfsFileGetsNoPages) {
    const int fd = ::memfd_create("tarnoval-reservation", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct statfs where {};
    ASSERT_EQ(::fstatfs(fd, &where), 0);
    if (static_cast<std::uint32_t>(where.f_type) != TMPFS_MAGIC) GTEST_SKIP() << "memfd is not on tmpfs here";
    EXPECT_EQ(blocks_after_reserving(fd), 0);
    ::close(fd);
}

// A new unnamed file in /tmp when /tmp is ext4, else -1 (a failure when
// no file can be made there at all).
int ext4_temporary_file() {
    char pattern[] = "/tmp/tarnoval-reservation.XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) {
        ADD_FAILURE() << "no temporary file in /tmp";
        return -1;
    }
    ::unlink(pattern);
    struct statfs where {};
    if (::fstatfs(fd, &where) != 0 || static_cast<std::uint32_t>(where.f_type) != EXT4_SUPER_MAGIC) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(SpaceReservation, Ext4FileGetsTheLengthReserved) {
    const int fd = ext4_temporary_file();
    if (fd < 0) GTEST_SKIP() << "no ext4 file in /tmp here";
    EXPECT_GE(blocks_after_reserving(fd) * 512, length);
    ::close(fd);
}

// A short copy gets none: there the reservation costs more than it saves.
TEST(SpaceReservation, Ext4FileShorterThan64KiBGetsNone) {
    const int fd = ext4_temporary_file();
    if (fd < 0) GTEST_SKIP() << "no ext4 file in /tmp here";
    EXPECT_EQ(blocks_after_reserving(fd, 64 * 1024 - 1), 0);
    EXPECT_GE(blocks_after_reserving(fd, 64 * 1024) * 512, 64 * 1024);
    ::close(fd);
}

}  // namespace
