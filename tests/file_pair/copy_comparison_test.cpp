// The comparison a deletion rests on: a copy that is the input converted
// passes, and one byte changed anywhere keeps the input: at every offset of
// the widest kernel's stride, at the first and the last byte, for lengths
// around every width the kernels and the reads move, in memory and in
// files read block by block (their system's own: scratch_file.h).
#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "file_pair/copy_comparison.h"
#include "scratch_file.h"
#include "upcase/upcase.h"
#include "upcase/upcase_kernels.h"

namespace {

using file_pair::Comparison;
using file_pair::comparison_block;

// Letters of both cases and every other byte value.
std::vector<unsigned char> sample(std::size_t size, std::uint32_t state = 12345) {
    std::vector<unsigned char> bytes(size);
    for (unsigned char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = (state >> 29) < 5 ? static_cast<unsigned char>('a' + (state >> 8) % 26)
                                 : static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

std::vector<unsigned char> converted(std::vector<unsigned char> bytes) {
    upcase::upcase_block(bytes);
    return bytes;
}

// Offsets to change for `length`: every one of a short length; else every
// offset of the first and the last two strides of 32, and both sides of
// every multiple of 8 and of the kernels' widths between.
std::set<std::size_t> offsets_for(std::size_t length) {
    std::set<std::size_t> offsets;
    if (length <= 130) {
        for (std::size_t at = 0; at < length; ++at) offsets.insert(at);
        return offsets;
    }
    for (std::size_t at = 0; at < 64; ++at) {
        offsets.insert(at);
        offsets.insert(length - 1 - at);
    }
    for (const std::size_t width : {std::size_t{8}, std::size_t{16}, std::size_t{32}, std::size_t{4096}}) {
        for (std::size_t edge = width; edge < length; edge += std::max(width, length / 64)) {
            offsets.insert(edge - 1);
            offsets.insert(edge);
        }
    }
    return offsets;
}

// Lengths around every width: a word, the SSE2 and AVX2 strides, a page.
const std::size_t memory_lengths[] = {0,  1,  2,  7,  8,  9,  15, 16,  17,  23,  31,   32,   33,   40,   47,
                                      48, 63, 64, 65, 95, 96, 97, 127, 128, 129, 4095, 4096, 4097, 10007};

TEST(CopyComparison, TheInputConvertedIsTheCopy) {
    for (const upcase::UpcaseKernel& kernel : upcase::upcase_kernels()) {
        if (!kernel.supported) continue;
        for (const std::size_t length : memory_lengths) {
            const std::vector<unsigned char> input = sample(length);
            const std::vector<unsigned char> copy = converted(input);
            std::vector<unsigned char> scratch = input;
            EXPECT_TRUE(file_pair::converts_to(scratch, copy, kernel.convert)) << kernel.name << ", length " << length;
        }
    }
}

TEST(CopyComparison, OneByteOfTheCopyChangedAnywhereDiffers) {
    for (const upcase::UpcaseKernel& kernel : upcase::upcase_kernels()) {
        if (!kernel.supported) continue;
        for (const std::size_t length : memory_lengths) {
            const std::vector<unsigned char> input = sample(length);
            const std::vector<unsigned char> copy = converted(input);
            for (const std::size_t at : offsets_for(length)) {
                std::vector<unsigned char> changed = copy;
                changed[at] ^= 1;  // never another byte's capital
                std::vector<unsigned char> scratch = input;
                EXPECT_FALSE(file_pair::converts_to(scratch, changed, kernel.convert))
                    << kernel.name << ", length " << length << ", byte " << at;
            }
        }
    }
}

TEST(CopyComparison, OneByteOfTheInputChangedDiffers) {
    // The input as it stands now, against the copy made of it before.
    for (const std::size_t length : {std::size_t{1}, std::size_t{33}, std::size_t{4097}}) {
        const std::vector<unsigned char> input = sample(length);
        const std::vector<unsigned char> copy = converted(input);
        for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            std::vector<unsigned char> changed = input;
            changed[at] ^= 1;
            EXPECT_FALSE(file_pair::converts_to(changed, copy, upcase::upcase_block)) << length << ", byte " << at;
        }
    }
    std::vector<unsigned char> lower = {'a', 'b', 'c'};
    const std::vector<unsigned char> upper = {'A', 'B', 'C'};
    EXPECT_TRUE(file_pair::converts_to(lower, upper, upcase::upcase_block)) << "the capitals are the copy";
    std::vector<unsigned char> shorter = {'a', 'b'};
    EXPECT_FALSE(file_pair::converts_to(shorter, upper, upcase::upcase_block)) << "another length";
}

// The files compared: scratch_file.h, of the system's folder.
Comparison compare(std::span<const unsigned char> input, std::span<const unsigned char> copy, std::int64_t from,
                   std::int64_t length) {
    const ScratchFile input_file(input), copy_file(copy);
    return file_pair::compare_files(input_file.fd, copy_file.fd, from, length, upcase::upcase_block).found;
}

TEST(CopyComparison, FilesAreComparedToTheirLastByte) {
    constexpr auto block = static_cast<std::size_t>(comparison_block);
    // The copy as standard output's file holds it: behind what was there.
    for (const std::size_t from : {std::size_t{0}, std::size_t{5}}) {
        for (const std::size_t length : {std::size_t{1}, block - 1, block, block + 1, 2 * block + 3}) {
            const std::vector<unsigned char> input = sample(length);
            std::vector<unsigned char> copy(from, 'x');
            const std::vector<unsigned char> upper = converted(input);
            copy.insert(copy.end(), upper.begin(), upper.end());
            const auto size = static_cast<std::int64_t>(length);
            EXPECT_EQ(compare(input, copy, static_cast<std::int64_t>(from), size), Comparison::same)
                << "length " << length << " from " << from;
            std::set<std::size_t> offsets = {0, length / 2, length - 1};
            for (std::size_t edge = block; edge < length; edge += block) offsets.insert({edge - 1, edge, edge + 1});
            for (const std::size_t at : offsets) {
                if (at >= length) continue;
                std::vector<unsigned char> changed = copy;
                changed[from + at] ^= 1;
                EXPECT_EQ(compare(input, changed, static_cast<std::int64_t>(from), size), Comparison::differs)
                    << "length " << length << " from " << from << ", byte " << at;
            }
            // A byte before the range is another writer's, not the copy's.
            if (from > 0) {
                std::vector<unsigned char> before = copy;
                before[0] ^= 1;
                EXPECT_EQ(compare(input, before, static_cast<std::int64_t>(from), size), Comparison::same);
            }
            // Either file shorter than the copy's length.
            EXPECT_EQ(compare(input, std::span(copy).first(copy.size() - 1), static_cast<std::int64_t>(from), size),
                      Comparison::ended_early)
                << "length " << length;
            EXPECT_EQ(compare(std::span(input).first(length - 1), copy, static_cast<std::int64_t>(from), size),
                      Comparison::ended_early)
                << "length " << length;
        }
    }
}

TEST(CopyComparison, AFailedReadSaysWhichFile) {
    const std::vector<unsigned char> input = sample(100);
    const ScratchFile input_file(input), copy_file(converted(input));
    const file_pair::ComparisonResult no_input = file_pair::compare_files(file_basics::no_file, copy_file.fd, 0, 100,
                                                                          upcase::upcase_block);
    EXPECT_EQ(no_input.found, Comparison::failed);
    EXPECT_FALSE(no_input.in_the_copy);
    const file_pair::ComparisonResult no_copy = file_pair::compare_files(input_file.fd, file_basics::no_file, 0, 100,
                                                                         upcase::upcase_block);
    EXPECT_EQ(no_copy.found, Comparison::failed);
    EXPECT_TRUE(no_copy.in_the_copy);
}

}  // namespace
