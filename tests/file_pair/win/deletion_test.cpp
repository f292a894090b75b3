// The deletion of -K on Windows: exactly the file checked goes, through
// the handle it was checked on; a file put under its name, a read-only
// input and a changed one are kept.
#include <windows.h>

#include <gtest/gtest.h>

#include "windows_pair.h"

namespace {

using file_pair::DeletionVerdict;
using file_pair_test::WindowsPair;

TEST_F(WindowsPair, TheInputCheckedIsDeleted) {
    pass(true);
    ASSERT_EQ(files.output.check, file_pair::CopyCheck::verified);
    const file_pair::Deletion deletion = file_pair::delete_input_if_safe(true, files.input, files.output, input);
    EXPECT_EQ(deletion.verdict, DeletionVerdict::allowed);
    EXPECT_EQ(deletion.error, 0) << file_basics::system_error_text(deletion.error);
    file_pair::close_stream(files.input);  // the last handle: now it goes
    EXPECT_FALSE(exists(input));
    EXPECT_EQ(contents(output), "HELLO, WORLD\n");
}

TEST_F(WindowsPair, AFilePutUnderTheNameIsKept) {
    pass(true);
    ASSERT_EQ(files.output.check, file_pair::CopyCheck::verified);
    entry = file_pair::open_input_entry(input);
    ASSERT_EQ(file_pair::deletion_verdict(true, files.input, files.output, entry), DeletionVerdict::allowed);
    // After the verdict, another program moves the input away and puts a
    // file of its own under the name (Windows lets no file be renamed over
    // one that is open).
    const std::string moved = folder + "/moved.txt";
    const std::string other = folder + "/other.txt";
    write(other, "someone's");
    ASSERT_NE(MoveFileExW(wide(input).c_str(), wide(moved).c_str(), 0), 0) << GetLastError();
    ASSERT_NE(MoveFileExW(wide(other).c_str(), wide(input).c_str(), 0), 0) << GetLastError();
    file_pair::Deletion deletion;
    deletion.verdict = DeletionVerdict::allowed;
    file_pair::unlink_the_file_checked(entry, files.input, deletion);
    file_pair::close_input_entry(entry);
    file_pair::close_stream(files.input);
    EXPECT_EQ(deletion.error, 0) << file_basics::system_error_text(deletion.error);
    EXPECT_EQ(contents(input), "someone's") << "the file put under the name was deleted";
    // Windows removes the file the handle is on, under whatever name it
    // has. Wine, which deletes by name at the last close, finds another
    // file's name where it opened it and keeps both: never the wrong one.
    if (!under_wine()) {
        EXPECT_FALSE(exists(moved)) << "the file checked is still there";
    }
}

TEST_F(WindowsPair, AReadOnlyInputIsKept) {
    ASSERT_NE(SetFileAttributesW(wide(input).c_str(), FILE_ATTRIBUTE_READONLY), 0);
    pass(true);
    ASSERT_EQ(files.output.check, file_pair::CopyCheck::verified);
    const file_pair::Deletion deletion = file_pair::delete_input_if_safe(true, files.input, files.output, input);
    EXPECT_EQ(deletion.verdict, DeletionVerdict::write_protected);
    EXPECT_STREQ(file_pair::kept_reason(deletion.verdict), "it is write-protected");
    file_pair::close_stream(files.input);
    EXPECT_EQ(contents(input), "Hello, world\n");
}

TEST_F(WindowsPair, AnInputChangedAfterTheOpenIsKept) {
    pass(true);
    ASSERT_EQ(files.output.check, file_pair::CopyCheck::verified);
    write(input, "Hello, World\n");  // same size, another byte
    file_pair::close_stream(files.output);
    // Read back again: the input as it stands is not what the copy was made of.
    const file_pair::Deletion deletion = file_pair::delete_input_if_safe(true, files.input, files.output, input);
    EXPECT_EQ(deletion.verdict, DeletionVerdict::modified);
    EXPECT_TRUE(exists(input));
}

TEST_F(WindowsPair, ALinkToTheInputIsKept) {
    pass(true);
    ASSERT_EQ(files.output.check, file_pair::CopyCheck::verified);
    const std::string link = folder + "/link.txt";
    // Wine reports the link made and makes none.
    if (CreateSymbolicLinkW(wide(link).c_str(), L"input.txt", 0) == 0 || !exists(link)) {
        GTEST_SKIP() << "no symbolic link can be made here";
    }
    const file_pair::Deletion deletion = file_pair::delete_input_if_safe(true, files.input, files.output, link);
    EXPECT_EQ(deletion.verdict, DeletionVerdict::symbolic_link);
    file_pair::close_stream(files.input);
    EXPECT_EQ(contents(input), "Hello, world\n");
    EXPECT_TRUE(exists(link));
}

}  // namespace
