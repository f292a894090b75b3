// The file pair's promises on Windows, on real files under the test's own
// folder: the same-file refusal by identity, the hold on the output, the
// reservation and its give-back, the reading back of -K and the deletion
// of exactly the file checked; a read-only input kept; NUL as an output.
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "file_basics/file_system_kinds.h"
#include "file_basics/system_error.h"
#include "file_pair/copy_check.h"
#include "file_pair/deletion.h"
#include "file_pair/file_stream.h"
#include "file_pair/space_reservation.h"
#include "file_pair/stream_io.h"
#include "support/temporary_folder.h"
#include "upcase/upcase.h"
#include "windows_names.h"

namespace {

using file_pair::DeletionVerdict;
using file_pair::Failed;

constexpr file_pair::Hooks converting{nullptr, nullptr, nullptr, upcase::upcase_block};

struct WindowsPair : test_support::TemporaryFolderTest {
    std::string input;
    std::string output;
    file_pair::FilePair files;

    void SetUp() override {
        TemporaryFolderTest::SetUp();
        if (HasFatalFailure()) return;
        input = folder + "/input.txt";
        output = folder + "/output.txt";
        write(input, "Hello, world\n");
    }
    void TearDown() override {
        file_pair::close_stream(files.input);
        file_pair::close_stream(files.output);
        // A read-only file would stay in the folder.
        SetFileAttributesW(wide(input).c_str(), FILE_ATTRIBUTE_NORMAL);
        TemporaryFolderTest::TearDown();
    }
    static std::wstring wide(const std::string& name) {
        std::wstring text;
        EXPECT_TRUE(file_basics::wide_name(name, text));
        return text;
    }
    static void write(const std::string& name, const std::string& text) {
        const HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                        0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name << ": " << GetLastError();
        DWORD put = 0;
        EXPECT_NE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr), 0);
        CloseHandle(file);
    }
    // The file's bytes, or "(none)" when it cannot be opened.
    static std::string contents(const std::string& name) {
        const HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "(none)";
        std::string text;
        char block[4096];
        DWORD got = 0;
        while (ReadFile(file, block, sizeof block, &got, nullptr) != 0 && got > 0) text.append(block, got);
        CloseHandle(file);
        return text;
    }
    static bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
    static bool exists(const std::string& name) {
        return GetFileAttributesW(wide(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // A run's pass as the program makes it: the whole input converted into
    // the output, which is then finished (synced and read back with -K).
    void pass(bool for_deletion) {
        ASSERT_TRUE(file_pair::open_input(files.input, input, converting));
        ASSERT_TRUE(file_pair::open_output(files.output, output, files.input, converting, for_deletion))
            << file_pair::failure_reason(files.output.failure);
        file_pair::reserve_space(files.output, file_pair::stream_length(files.input));
        unsigned char block[65536];
        for (std::int64_t got; (got = file_pair::read_some(files.input, block, sizeof block)) > 0;) {
            upcase::upcase_block({block, static_cast<std::size_t>(got)});
            ASSERT_TRUE(file_pair::write_block(files.output, block, got));
        }
        file_pair::finish_output(files.output, files.input, true, for_deletion);
    }
};

TEST_F(WindowsPair, TheCopyIsMadeAndReadBack) {
    pass(true);
    EXPECT_FALSE(file_pair::failed(files.input));
    EXPECT_FALSE(file_pair::failed(files.output));
    EXPECT_EQ(files.output.check, file_pair::CopyCheck::verified);
    file_pair::close_stream(files.output);
    EXPECT_EQ(contents(output), "HELLO, WORLD\n");
}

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
    // A second run on the same output: refused before it empties anything.
    file_pair::OutputFile second;
    EXPECT_FALSE(file_pair::open_output(second, output, files.input, {}, false));
    EXPECT_EQ(second.failure.what, Failed::locked);
    EXPECT_STREQ(file_pair::failure_reason(second.failure), "locked by another process");
    // Past the output's own close, until the deletion is decided.
    file_pair::finish_output(files.output, files.input, true, false);
    EXPECT_FALSE(file_pair::open_output(second, output, files.input, {}, false));
    EXPECT_EQ(second.failure.what, Failed::locked);
    EXPECT_EQ(contents(output), "ours");
    file_pair::close_stream(files.output);
    EXPECT_TRUE(file_pair::open_output(second, output, files.input, {}, false));
    EXPECT_EQ(contents(output), "") << "emptied once it was free";
    file_pair::close_stream(second);
}

TEST_F(WindowsPair, AReservationIsGivenBackByARunThatEndsEarly) {
    write(input, std::string(1 << 20, 'a'));
    ASSERT_TRUE(file_pair::open_input(files.input, input, {}));
    ASSERT_TRUE(file_pair::open_output(files.output, output, files.input, {}, false));
    if (!file_basics::file_system_kind_of(files.output.fd).reservation_pays) {
        GTEST_SKIP() << "no volume here on which a reservation pays";
    }
    // Wine reserves no room (its FileAllocationInfo is not implemented):
    // the run then leaves it to the writes, as on any volume that cannot.
    const std::string probe = folder + "/probe";
    write(probe, "");
    const HANDLE scratch = CreateFileW(wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(scratch, INVALID_HANDLE_VALUE);
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = 4096;
    const bool reserves = SetFileInformationByHandle(scratch, FileAllocationInfo, &allocation, sizeof allocation) !=
                              0 ||
                          GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
    CloseHandle(scratch);
    if (!reserves) {
        file_pair::reserve_space(files.output, 1 << 20);
        EXPECT_EQ(files.output.reserved, 0) << "a reservation that was not made counted";
        GTEST_SKIP() << "this system reserves no room (wine)";
    }
    file_pair::reserve_space(files.output, 1 << 20);
    EXPECT_EQ(files.output.reserved, 1 << 20);
    FILE_STANDARD_INFO info{};
    ASSERT_NE(GetFileInformationByHandleEx(files.output.fd, FileStandardInfo, &info, sizeof info), 0);
    EXPECT_GE(info.AllocationSize.QuadPart, 1 << 20);
    EXPECT_EQ(info.EndOfFile.QuadPart, 0) << "the size stays as written";
    const unsigned char some[4096] = {};
    ASSERT_TRUE(file_pair::write_block(files.output, some, sizeof some));
    file_pair::give_back_reserved_space(files.output);
    ASSERT_NE(GetFileInformationByHandleEx(files.output.fd, FileStandardInfo, &info, sizeof info), 0);
    EXPECT_LT(info.AllocationSize.QuadPart, 1 << 20) << "the room for the rest kept";
    EXPECT_EQ(info.EndOfFile.QuadPart, 4096);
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
    file_pair::InputEntry entry = file_pair::open_input_entry(input);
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

TEST_F(WindowsPair, AMissingInputTellsTheSystemsReason) {
    EXPECT_FALSE(file_pair::open_input(files.input, folder + "/missing", {}));
    EXPECT_EQ(files.input.failure.what, Failed::open);
    EXPECT_EQ(files.input.failure.error, static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(file_pair::open_input(files.input, folder, {}));
    EXPECT_EQ(files.input.failure.what, Failed::open) << "a folder is no input";
    EXPECT_EQ(files.input.failure.error, 336) << "a folder told as one (ERROR_DIRECTORY_NOT_SUPPORTED), not as denied";
}

}  // namespace
