#include "file_pair/space_reservation.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_basics/file_system_kinds.h"

namespace file_pair {

namespace {

// Below this length a reservation costs more than the room found write by
// write (on ext4, a new copy of 4 KiB took 1.25 times as long reserved, one
// of 64 KiB the same, one of 256 KiB 0.76 times), and a short run is mostly
// start-up.
constexpr std::int64_t shortest_reserved = std::int64_t{64} * 1024;

}  // namespace

void reserve_space(OutputFile& output, std::int64_t length) {
    if (length < shortest_reserved || output.shared_with_caller) return;
    struct stat info {};
    if (::fstat(output.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) return;
    if (::lseek(output.fd, 0, SEEK_CUR) != 0) return;
    if (!file_basics::file_system_kind_of(output.fd).reservation_pays) return;
    if (output.hooks.before_reserving != nullptr) output.hooks.before_reserving();
    // The size stays as written: an unfinished copy never shows as whole.
    // A file system that cannot reserve, or a full one, is left to the
    // writes, which report it as before.
    if (::fallocate(output.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) {
        output.reserved = length;
        return;
    }
    // Refused for lack of room, ext4 keeps the blocks it found before it
    // ran out: given back at once, the writes find the room as they would
    // have, and a run that ends early holds none of it.
    if (errno != ENOSPC && errno != EDQUOT) return;
    output.reserved = length;
    give_back_reserved_space(output);
    output.reserved = 0;
}

void give_back_reserved_space(const OutputFile& output) {
    if (output.fd < 0 || output.reserved <= output.position) return;
    struct stat info {};
    if (::fstat(output.fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    // The blocks reserved beyond the end are punched out (a truncation
    // alone leaves ext4 holding those of a refused reservation), then the
    // truncation to the size it has drops whatever a file system keeps
    // beyond its end all the same. Only our own output has any
    // (reserve_space).
    const std::int64_t beyond = output.reserved - info.st_size;
    if (beyond > 0) {
        static_cast<void>(::fallocate(output.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, info.st_size,
                                      static_cast<off_t>(beyond)));
    }
    [[maybe_unused]] const int truncated = ::ftruncate(output.fd, info.st_size);
}

}  // namespace file_pair
