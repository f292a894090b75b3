// What the kind of a file system means for the program, decided in one
// place, as terminal kinds are by TERM: on Linux by its magic number
// (statfs f_type), on Windows by the volume's file-system name (the
// system's folder, file_system_lookup.h).
#pragma once

#include <cstdint>

#include "system_files.h"

namespace file_basics {

struct FileSystemKind {
    // False for the kernel's own file systems (/proc, /sys), whose sizes are
    // no promise: a file there may end before the size it showed.
    bool size_is_promise = true;
    // Reserving an output's whole length at the start pays. Measured: on
    // ext4 the writes then need not find room block by block (about a fifth
    // faster); on tmpfs the reservation allocates and zeroes every page that
    // the copy then writes again; on xfs it gains nothing and on btrfs it
    // costs a little. On Windows, not measured here: NTFS and ReFS, which
    // keep the allocation apart from the size as ext4 does.
    bool reservation_pays = false;
    // Modification and change times move in steps coarse enough that a
    // write may leave them as they were: ramfs's in 4 ms steps, FAT's in
    // 2 s, exFAT's in 10 ms, ISO 9660's in 1 s.
    bool coarse_times = false;
};

// The kind of the file system that holds the open file; the usual kind
// when that cannot be told.
FileSystemKind file_system_kind_of(NativeFile fd);

}  // namespace file_basics

#include "file_system_lookup.h"
