// The end of the output on Windows: the copy flushed and read back beside
// the input; a copy that differs is none; NUL takes the copy without a
// reservation or a claim that it is on a disk.
#include <windows.h>

#include <gtest/gtest.h>

#include "upcase/upcase.h"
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

TEST_F(WindowsPair, StandardOutputWrittenOnlyIsNotReadBackNorMoved) {
    // Standard output a file the caller opened for writing alone, after
    // bytes of its own: the copy lands behind them, and cannot be read back.
    const HANDLE caller = CreateFileW(wide(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(caller, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    ASSERT_NE(WriteFile(caller, "xyz", 3, &put, nullptr), 0);
    const HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_NE(SetStdHandle(STD_OUTPUT_HANDLE, caller), 0);
    ASSERT_TRUE(file_pair::open_input(files.input, input, converting));
    const bool opened = file_pair::open_standard_output(files.output, 1, output, files.input, converting, true);
    unsigned char block[64];
    const std::int64_t got = file_pair::read_some(files.input, block, sizeof block);
    upcase::upcase_block({block, static_cast<std::size_t>(got)});
    const bool written = opened && file_pair::write_block(files.output, block, got);
    file_pair::finish_output(files.output, files.input, true, true);
    LARGE_INTEGER where{};
    const LARGE_INTEGER none{};
    SetFilePointerEx(caller, none, &where, FILE_CURRENT);
    SetStdHandle(STD_OUTPUT_HANDLE, standard);
    CloseHandle(caller);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(written);
    EXPECT_FALSE(file_pair::failed(files.output)) << file_pair::failure_reason(files.output.failure);
    EXPECT_EQ(files.output.check, file_pair::CopyCheck::unreadable);
    EXPECT_EQ(where.QuadPart, 3 + got) << "the caller's position moved";
    EXPECT_EQ(contents(output), "xyzHELLO, WORLD\n");
}

}  // namespace
