// Whether reserving an output's whole length at the start pays on the file
// system that holds it. Measured: on ext4 the writes then need not find
// room block by block (about a fifth faster); on tmpfs the reservation
// allocates and zeroes every page that the copy then writes again; on xfs
// it gains nothing and on btrfs it costs a little.
#pragma once

#include <cstdint>

namespace file_pair {

// By the file system's magic number (statfs f_type); false for any file
// system not measured to gain.
bool reservation_pays(std::uint32_t file_system_type);
// The same for the file system of the open file `fd`; false when that
// cannot be told.
bool reservation_pays_for(int fd);

}  // namespace file_pair
