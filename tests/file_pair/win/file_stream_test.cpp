// The open on Windows: the same-file refusal by identity, the hold on the
// output, a missing input and a folder told by the system's reasons.
#include <windows.h>

#include <gtest/gtest.h>

#include "windows_pair.h"

namespace {

using file_pair::Failed;
using file_pair_test::WindowsPair;

TEST_F(WindowsPair, TheInputUnderAnotherNameIsRefusedUntouched) {
    const std::string link = folder + "/link.txt";
    ASSERT_NE(CreateHardLinkW(wide(link).c_str(), wide(input).c_str(), nullptr), 0) << GetLastError();
    ASSERT_TRUE(file_pair::open_input(files.input, input, {}));
    EXPECT_FALSE(file_pair::open_output(files.output, link, files.input, {}, false));
    EXPECT_EQ(files.output.failure.what, Failed::same_file);
    EXPECT_EQ(contents(input), "Hello, world\n") << "the input emptied through its other name";
}

TEST_F(WindowsPair, TheOutputIsHeldUntilTheRunLetsItGo) {
    ASSERT_TRUE(file_pair::open_input(files.input, input, {}));
    ASSERT_TRUE(file_pair::open_output(files.output, output, files.input, {}, false));
    const char text[] = "ours";
    ASSERT_TRUE(file_pair::write_block(files.output, reinterpret_cast<const unsigned char*>(text), 4));
    // Another run on the same output: refused before it empties anything.
    EXPECT_FALSE(file_pair::open_output(second_run, output, files.input, {}, false));
    EXPECT_EQ(second_run.failure.what, Failed::locked);
    EXPECT_STREQ(file_pair::failure_reason(second_run.failure), "locked by another process");
    // Past the output's own close, until the deletion is decided.
    file_pair::finish_output(files.output, files.input, true, false);
    EXPECT_FALSE(file_pair::open_output(second_run, output, files.input, {}, false));
    EXPECT_EQ(second_run.failure.what, Failed::locked);
    EXPECT_EQ(contents(output), "ours");
    file_pair::close_stream(files.output);
    EXPECT_TRUE(file_pair::open_output(second_run, output, files.input, {}, false));
    EXPECT_EQ(contents(output), "") << "emptied once it was free";
}

TEST_F(WindowsPair, AMissingInputTellsTheSystemsReason) {
    EXPECT_FALSE(file_pair::open_input(files.input, folder + "/missing", {}));
    EXPECT_EQ(files.input.failure.what, Failed::open);
    EXPECT_EQ(files.input.failure.error, static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(file_pair::open_input(files.input, folder, {}));
    EXPECT_EQ(files.input.failure.what, Failed::open) << "a folder is no input";
    EXPECT_EQ(files.input.failure.error, 336) << "a folder told as one (ERROR_DIRECTORY_NOT_SUPPORTED), not as denied";
}

TEST_F(WindowsPair, ANameOfStandardOutputsFileIsTold) {
    // Standard output a file: its name, and another name of it, are
    // standard output's; another file and NUL are not.
    const HANDLE caller = CreateFileW(wide(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(caller, INVALID_HANDLE_VALUE);
    const std::string link = folder + "/link.txt";
    const bool linked = CreateHardLinkW(wide(link).c_str(), wide(output).c_str(), nullptr) != 0;
    const HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, caller);
    const int by_name = file_pair::names_standard_descriptor(output, {});
    const int by_link = file_pair::names_standard_descriptor(link, {});
    const int other = file_pair::names_standard_descriptor(input, {});
    const int nul = file_pair::names_standard_descriptor("NUL", {});
    SetStdHandle(STD_OUTPUT_HANDLE, standard);
    CloseHandle(caller);
    EXPECT_TRUE(linked);
    EXPECT_EQ(by_name, 1);
    EXPECT_EQ(by_link, 1);
    EXPECT_EQ(other, -1);
    EXPECT_EQ(nul, -1);
}

}  // namespace
