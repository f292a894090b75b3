// Which file an open handle is, on Windows: two names of one file are one
// identity, two files are two; a file system's kind by its volume's name.
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "file_basics/file_identity.h"
#include "file_basics/file_system_kinds.h"
#include "file_basics/system_error.h"
#include "support/temporary_folder.h"
#include "windows_names.h"

namespace {

using file_basics::NativeFile;
using file_basics::no_file;

struct WindowsFiles : test_support::TemporaryFolderTest {
    static std::wstring wide(const std::string& name) {
        std::wstring text;
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(file_basics::wide_name(name, text)) << name;
        return text;
    }
    // CREATE_NEW fails if the name exists, so a test cannot take over an older file unnoticed. The
    // handle shares nothing and is closed before returning, which lets open() have the file
    // afterwards. A failed ASSERT here leaves only this function, not the test.
    static void make(const std::string& name, const char* text) {
        const HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        DWORD put = 0;
        EXPECT_NE(WriteFile(file, text, static_cast<DWORD>(std::char_traits<char>::length(text)), &put, nullptr), 0);
        CloseHandle(file);
    }
    // Reading attributes is all the access asked for, and every kind of sharing is allowed, so one
    // file can be open under two names at once. A failure is turned into no_file; otherwise the
    // caller closes the handle.
    static NativeFile open(const std::string& name) {
        const HANDLE file = CreateFileW(wide(name).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << name;
        return file == INVALID_HANDLE_VALUE ? no_file : file;
    }
};

TEST_F(WindowsFiles, TwoNamesOfOneFileAreOneIdentity) {
    // A name in UTF-8 beyond ASCII reaches Windows as UTF-16.
    const std::string first = folder + "/\xc3\xa4rger.txt";
    const std::string second = folder + "/link.txt";
    const std::string other = folder + "/other.txt";
    make(first, "abc");
    make(other, "abc");
    // The new name comes first and the existing one second, so the first file must have been made
    // by now. The folder's file system has to support hard links.
    ASSERT_NE(CreateHardLinkW(wide(second).c_str(), wide(first).c_str(), nullptr), 0) << GetLastError();
    const NativeFile a = open(first), b = open(second), c = open(other);
    file_basics::FileIdentity of_a, of_b, of_c;
    ASSERT_TRUE(file_basics::identity_of(a, of_a));
    ASSERT_TRUE(file_basics::identity_of(b, of_b));
    ASSERT_TRUE(file_basics::identity_of(c, of_c));
    EXPECT_EQ(of_a, of_b) << "a hard link is the same file";
    EXPECT_NE(of_a, of_c) << "another file with the same bytes";
    EXPECT_TRUE(file_basics::same_file(a, b));
    EXPECT_FALSE(file_basics::same_file(a, c));
    EXPECT_FALSE(file_basics::same_file(a, no_file)) << "no handle is no file";
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(c);
}

TEST(WindowsFileSystemKinds, DecideByTheVolumesName) {
    struct Case {
        const char* name;
        bool reservation_pays;
        bool coarse_times;
    };
    // The whole name is matched without regard to case: "ntfs" counts as NTFS, while "NTFS2" does
    // not match by its beginning. An unknown or empty name gets neither property. The FAT names
    // are the ones with coarse times; FAT keeps a file's write time in steps of two seconds.
    for (const Case& c :
         {Case{"NTFS", true, false}, Case{"ntfs", true, false}, Case{"ReFS", true, false}, Case{"FAT32", false, true},
          Case{"exFAT", false, true}, Case{"FAT", false, true}, Case{"NTFS2", false, false}, Case{"", false, false}}) {
        const file_basics::FileSystemKind kind = file_basics::file_system_kind(c.name);
        EXPECT_EQ(kind.reservation_pays, c.reservation_pays) << c.name;
        EXPECT_EQ(kind.coarse_times, c.coarse_times) << c.name;
        EXPECT_TRUE(kind.size_is_promise) << c.name;
    }
    // With no handle there is no volume to ask, and the answer is the cautious one, no
    // reservation.
    EXPECT_FALSE(file_basics::file_system_kind_of(no_file).reservation_pays);
}

// Windows usually ends its message texts with a full stop and CR LF, which would break up a line
// that the text is put into.
TEST(WindowsSystemErrors, TheSystemsTextWithoutItsLineEnd) {
    const std::string text = file_basics::system_error_text(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
}

TEST(WindowsNames, NoUtf8IsNoName) {
    std::wstring wide;
    // The byte 0xFF occurs nowhere in UTF-8, so the conversion must refuse the name rather than
    // replace the byte and name another file.
    EXPECT_FALSE(file_basics::wide_name("a\xff", wide));
    ASSERT_TRUE(file_basics::wide_name("\xc3\xa4", wide));
    EXPECT_EQ(wide, L"\u00e4");
    // The way back gives the same two bytes: C3 A4 became the single unit U+00E4 and returns as C3
    // A4.
    EXPECT_EQ(file_basics::utf8_name(wide), "\xc3\xa4");
}

}  // namespace
