#include "file_pair/copy_comparison.h"

#include <algorithm>
#include <cstring>

#include "file_pair/stream_parts.h"

namespace file_pair {
namespace {

// Aligned to pages: the kernel copies whole pages from the page cache.
alignas(4096) unsigned char input_block[comparison_block];
alignas(4096) unsigned char copy_block[comparison_block];

}  // namespace

bool converts_to(std::span<unsigned char> input, std::span<const unsigned char> copy, Convert convert) {
    if (input.size() != copy.size()) return false;
    if (input.empty()) return true;  // memcmp is not for null pointers, which an empty span may hold
    convert(input);
    return std::memcmp(input.data(), copy.data(), input.size()) == 0;
}

ComparisonResult compare_files(NativeFile input_fd, NativeFile copy_fd, std::int64_t copy_from, std::int64_t length,
                               Convert convert) {
    // Both are read once, straight through: the kernel may read ahead and
    // need keep nothing behind.
    will_read_through(input_fd, 0, length);
    will_read_through(copy_fd, copy_from, length);
    for (std::int64_t at = 0; at < length;) {
        const std::int64_t size = std::min(length - at, comparison_block);
        const std::int64_t from_input = read_fully_at(input_fd, input_block, size, at);
        if (from_input < 0) return {Comparison::failed, last_error(), false};
        const std::int64_t from_copy = read_fully_at(copy_fd, copy_block, size, copy_from + at);
        if (from_copy < 0) return {Comparison::failed, last_error(), true};
        if (from_input < size || from_copy < size) return {Comparison::ended_early};
        const auto bytes = static_cast<std::size_t>(size);
        if (!converts_to({input_block, bytes}, {copy_block, bytes}, convert)) return {Comparison::differs};
        at += size;
    }
    return {Comparison::same};
}

}  // namespace file_pair
