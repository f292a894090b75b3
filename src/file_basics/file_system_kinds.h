// What the kind of a file system means for the program, decided in one
// place by its magic number (statfs f_type), as terminal kinds are by TERM.
#pragma once

#include <cstdint>

namespace file_basics {

struct FileSystemKind {
    // False for the kernel's own file systems (/proc, /sys), whose sizes are
    // no promise: a file there may end before the size it showed.
    bool size_is_promise = true;
    // Reserving an output's whole length at the start pays. Measured: on
    // ext4 the writes then need not find room block by block (about a fifth
    // faster); on tmpfs the reservation allocates and zeroes every page that
    // the copy then writes again; on xfs it gains nothing and on btrfs it
    // costs a little.
    bool reservation_pays = false;
    // Modification and change times move in steps coarse enough that a
    // write may leave them as they were: ramfs's in 4 ms steps, FAT's in
    // 2 s, exFAT's in 10 ms, ISO 9660's in 1 s.
    bool coarse_times = false;
};

// By the file system's magic number; the usual kind for any other.
FileSystemKind file_system_kind(std::uint32_t file_system_type);
// The kind of the file system that holds the open file `fd`; the usual
// kind when that cannot be told.
FileSystemKind file_system_kind_of(int fd);

}  // namespace file_basics
