#include "file_pair/space_reservation.h"

#include <windows.h>

#include "file_basics/file_system_kinds.h"

namespace file_pair {

namespace {

// As on Linux (measured there on ext4): a short copy is mostly start-up.
constexpr std::int64_t shortest_reserved = std::int64_t{64} * 1024;

bool allocate(NativeFile file, std::int64_t length) {
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = length;
    return SetFileInformationByHandle(file, FileAllocationInfo, &allocation, sizeof allocation) != 0;
}

}  // namespace

void reserve_space(OutputFile& output, std::int64_t length) {
    if (length < shortest_reserved || output.shared_with_caller || !output.regular) return;
    LARGE_INTEGER size{}, now{};
    const LARGE_INTEGER none{};
    if (GetFileSizeEx(output.fd, &size) == 0 || size.QuadPart != 0) return;
    if (SetFilePointerEx(output.fd, none, &now, FILE_CURRENT) == 0 || now.QuadPart != 0) return;
    if (!file_basics::file_system_kind_of(output.fd).reservation_pays) return;
    if (output.hooks.before_reserving != nullptr) output.hooks.before_reserving();
    // The allocation is kept apart from the size, which stays as written:
    // an unfinished copy never shows as whole. A volume that cannot
    // reserve is left to the writes; a full one may keep what it found, so
    // that is given back at once.
    if (allocate(output.fd, length)) {
        output.reserved = length;
        return;
    }
    if (GetLastError() != ERROR_DISK_FULL) return;
    output.reserved = length;
    give_back_reserved_space(output);
    output.reserved = 0;
}

void give_back_reserved_space(const OutputFile& output) {
    if (output.fd == no_file || output.reserved <= output.position) return;
    LARGE_INTEGER size{};
    if (GetFileType(output.fd) != FILE_TYPE_DISK || GetFileSizeEx(output.fd, &size) == 0) return;
    // An allocation down to the size drops what lies beyond it.
    static_cast<void>(allocate(output.fd, size.QuadPart));
}

}  // namespace file_pair
