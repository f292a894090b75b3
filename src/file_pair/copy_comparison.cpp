#include "file_pair/copy_comparison.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace file_pair {
namespace {

// Aligned to pages: the kernel copies whole pages from the page cache.
alignas(4096) unsigned char input_block[comparison_block];
alignas(4096) unsigned char copy_block[comparison_block];

// Reads exactly `size` bytes at `offset` unless the file ends first; the
// count read, or -1 on failure.
std::int64_t read_fully(int fd, unsigned char* buffer, std::int64_t size, std::int64_t offset) {
    std::int64_t got = 0;
    while (got < size) {
        const ssize_t part = ::pread(fd, buffer + got, static_cast<std::size_t>(size - got),
                                     static_cast<off_t>(offset + got));
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return -1;
        if (part == 0) break;
        got += part;
    }
    return got;
}

}  // namespace

bool converts_to(std::span<unsigned char> input, std::span<const unsigned char> copy, Convert convert) {
    if (input.size() != copy.size()) return false;
    if (input.empty()) return true;  // memcmp is not for null pointers, which an empty span may hold
    convert(input);
    return std::memcmp(input.data(), copy.data(), input.size()) == 0;
}

ComparisonResult compare_files(int input_fd, int copy_fd, std::int64_t copy_from, std::int64_t length,
                               Convert convert) {
    // Both are read once, straight through: the kernel may read ahead and
    // need keep nothing behind.
    static_cast<void>(::posix_fadvise(input_fd, 0, static_cast<off_t>(length), POSIX_FADV_SEQUENTIAL));
    static_cast<void>(
        ::posix_fadvise(copy_fd, static_cast<off_t>(copy_from), static_cast<off_t>(length), POSIX_FADV_SEQUENTIAL));
    for (std::int64_t at = 0; at < length;) {
        const std::int64_t size = std::min(length - at, comparison_block);
        const std::int64_t from_input = read_fully(input_fd, input_block, size, at);
        if (from_input < 0) return {Comparison::failed, errno, false};
        const std::int64_t from_copy = read_fully(copy_fd, copy_block, size, copy_from + at);
        if (from_copy < 0) return {Comparison::failed, errno, true};
        if (from_input < size || from_copy < size) return {Comparison::ended_early};
        const auto bytes = static_cast<std::size_t>(size);
        if (!converts_to({input_block, bytes}, {copy_block, bytes}, convert)) return {Comparison::differs};
        at += size;
    }
    return {Comparison::same};
}

}  // namespace file_pair
