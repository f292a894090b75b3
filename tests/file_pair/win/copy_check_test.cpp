// The end of the output on Windows: the copy flushed and read back beside
// the input; a copy that differs is none; NUL takes the copy without a
// reservation or a claim that it is on a disk.
#include <windows.h>

#include <gtest/gtest.h>

#include "windows_pair.h"

namespace {

using file_pair::DeletionVerdict;
using file_pair_test::converting;
using file_pair_test::WindowsPair;

TEST_F(WindowsPair, TheCopyIsMadeAndReadBack) {
    pass(true);
    EXPECT_FALSE(file_pair::failed(files.input));
    EXPECT_FALSE(file_pair::failed(files.output));
    EXPECT_EQ(files.output.check, file_pair::CopyCheck::verified);
    file_pair::close_stream(files.output);
    EXPECT_EQ(contents(output), "HELLO, WORLD\n");
}

TEST_F(WindowsPair, ACopyChangedBeforeItIsReadBackIsNoCopy) {
    ASSERT_TRUE(file_pair::open_input(files.input, input, converting));
    ASSERT_TRUE(file_pair::open_output(files.output, output, files.input, converting, true));
    unsigned char block[64];
    const std::int64_t got = file_pair::read_some(files.input, block, sizeof block);
    ASSERT_GT(got, 0);
    upcase::upcase_block({block, static_cast<std::size_t>(got)});
    block[0] = 'x';  // not what the input converts to
    ASSERT_TRUE(file_pair::write_block(files.output, block, got));
    ASSERT_EQ(file_pair::read_some(files.input, block, sizeof block), 0);
    file_pair::finish_output(files.output, files.input, true, true);
    EXPECT_EQ(files.output.check, file_pair::CopyCheck::input_differs);
    EXPECT_EQ(file_pair::delete_input_if_safe(true, files.input, files.output, input).verdict,
              DeletionVerdict::modified);
}

TEST_F(WindowsPair, NulTakesTheCopyWithoutAReservationOrAClaim) {
    output = "NUL";
    write(input, std::string(1 << 20, 'a'));
    pass(true);
    EXPECT_FALSE(files.output.regular);
    EXPECT_EQ(files.output.reserved, 0);
    EXPECT_FALSE(file_pair::failed(files.output));
    EXPECT_EQ(files.output.check, file_pair::CopyCheck::not_made);
    const file_pair::Deletion deletion = file_pair::delete_input_if_safe(true, files.input, files.output, input);
    EXPECT_EQ(deletion.verdict, DeletionVerdict::copy_not_on_disk);
    EXPECT_TRUE(exists(input));
}

}  // namespace
