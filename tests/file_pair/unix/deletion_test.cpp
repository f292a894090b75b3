// When -K may delete the input: every guard of the user's only copy, each
// failing on its own against a run that may delete.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_pair/deletion.h"
#include "file_pair/file_stream.h"
#include "support/temporary_folder.h"

namespace {

using file_pair::DeletionVerdict;

struct ExitDeletion : test_support::TemporaryFolderTest {
    std::string input;
    int fifo_writer = -1;
    // The pair as a run leaves it for the decision.
    std::string input_name;
    bool asked = true;
    file_pair::InputFile input_file;
    file_pair::OutputFile output_file;

    void SetUp() override {
        TemporaryFolderTest::SetUp();
        if (HasFatalFailure()) return;
        input = folder + "/input.txt";
        write_file(input, "abc");
        input_name = input;
        // Open, as the run leaves it until the decision.
        ASSERT_TRUE(file_pair::open_input(input_file, input, file_pair::Hooks{}));
        // Asked for after a pass that read everything, a copy that reached
        // the disk and was read back beside the input.
        asked = true;
        output_file = file_pair::OutputFile{};
        output_file.check = file_pair::CopyCheck::verified;
    }
    void TearDown() override {
        file_pair::close_stream(input_file);
        if (fifo_writer >= 0) ::close(fifo_writer);
        fifo_writer = -1;
        TemporaryFolderTest::TearDown();
    }
    static void write_file(const std::string& name, const char* text, const char* mode = "wb") {
        std::FILE* file = std::fopen(name.c_str(), mode);
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    }
    // The verdict on the input's name as the exit routine asks it.
    DeletionVerdict verdict() const {
        file_pair::InputEntry entry = file_pair::open_input_entry(input_name);
        const DeletionVerdict result = file_pair::deletion_verdict(asked, input_file, output_file, entry);
        file_pair::close_input_entry(entry);
        return result;
    }
    // Sets the input's modification time to the one it had at the open, plus `ns`.
    void set_mtime_from_open(long long ns) const {
        const timespec opened = input_file.opened_mtime;
        const long long total = opened.tv_nsec + ns;
        const timespec times[2] = {{0, UTIME_OMIT}, {opened.tv_sec + total / 1000000000, total % 1000000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
    }
};

TEST_F(ExitDeletion, AllowedAfterACompletedPassWhoseCopyIsOnDisk) { EXPECT_EQ(verdict(), DeletionVerdict::allowed); }

// Each guard on its own, against a run that may delete.
struct Guard {
    const char* what;
    void (*change)(ExitDeletion& run);
    DeletionVerdict expected;
};

struct ExitDeletionGuard : ExitDeletion, testing::WithParamInterface<Guard> {};

TEST_P(ExitDeletionGuard, KeepsTheInputOnItsOwn) {
    ASSERT_EQ(verdict(), DeletionVerdict::allowed) << "before the change";
    GetParam().change(*this);
    if (HasFatalFailure()) return;
    EXPECT_EQ(verdict(), GetParam().expected);
}

const Guard guards[] = {
    {"without -K, or the pass did not reach the end", [](ExitDeletion& run) { run.asked = false; },
     DeletionVerdict::copy_incomplete},
    {"a read failed",
     [](ExitDeletion& run) {
         run.input_file.failure = {file_pair::Failed::read, EIO};
     },
     DeletionVerdict::copy_incomplete},
    {"a write or close failed",
     [](ExitDeletion& run) {
         run.output_file.failure = {file_pair::Failed::close, EIO};
     },
     DeletionVerdict::copy_incomplete},
    {"the copy is not known to be on disk",
     [](ExitDeletion& run) { run.output_file.check = file_pair::CopyCheck::not_made; },
     DeletionVerdict::copy_not_on_disk},
    {"the copy cannot be read back",
     [](ExitDeletion& run) { run.output_file.check = file_pair::CopyCheck::unreadable; },
     DeletionVerdict::copy_unreadable},
    {"the copy's folder cannot be read, to sync it",
     [](ExitDeletion& run) { run.output_file.check = file_pair::CopyCheck::folder_unreadable; },
     DeletionVerdict::copy_folder_unreadable},
    {"the input read again differs from what the copy was made of",
     [](ExitDeletion& run) { run.output_file.check = file_pair::CopyCheck::input_differs; }, DeletionVerdict::modified},
    {"the input cannot be read again",
     [](ExitDeletion& run) { run.output_file.check = file_pair::CopyCheck::input_unreadable; },
     DeletionVerdict::unreadable},
    {"the name is gone", [](ExitDeletion& run) { ASSERT_EQ(::unlink(run.input.c_str()), 0); }, DeletionVerdict::gone},
    {"the name is a symbolic link to the file read",
     [](ExitDeletion& run) {
         run.input_name = run.folder + "/link";
         ASSERT_EQ(::symlink(run.input.c_str(), run.input_name.c_str()), 0);
     },
     DeletionVerdict::symbolic_link},
    {"another file renamed over the name",
     [](ExitDeletion& run) {
         ExitDeletion::write_file(run.folder + "/other", "xyz");
         ASSERT_EQ(std::rename((run.folder + "/other").c_str(), run.input.c_str()), 0);
     },
     DeletionVerdict::replaced},
    // The same inode number on another file system.
    {"the name is on another device", [](ExitDeletion& run) { run.input_file.identity.device ^= 1; },
     DeletionVerdict::replaced},
    {"appended to, time set back",
     [](ExitDeletion& run) {
         ExitDeletion::write_file(run.input, "def", "ab");
         run.set_mtime_from_open(0);
     },
     DeletionVerdict::modified},
    {"written a second later, size kept", [](ExitDeletion& run) { run.set_mtime_from_open(1000000000); },
     DeletionVerdict::modified},
    {"written a nanosecond later, size kept", [](ExitDeletion& run) { run.set_mtime_from_open(1); },
     DeletionVerdict::modified},
    {"rewritten, size and modification time put back",
     [](ExitDeletion& run) {
         ExitDeletion::write_file(run.input, "xyz");
         run.set_mtime_from_open(0);
     },
     DeletionVerdict::modified},
    {"write-protected", [](ExitDeletion& run) { ASSERT_EQ(::chmod(run.input.c_str(), 0444), 0); },
     DeletionVerdict::write_protected},
};

INSTANTIATE_TEST_SUITE_P(EachGuard, ExitDeletionGuard, testing::ValuesIn(guards),
                         [](const testing::TestParamInfo<Guard>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
                             }
                             return name;
                         });

TEST_F(ExitDeletion, NeverDeletesAnInputThatIsNoRegularFile) {
    // A FIFO read to its end, unchanged since: everything else would allow it.
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fifo_writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // so that the open for reading does not wait
    ASSERT_GE(fifo_writer, 0);
    file_pair::close_stream(input_file);
    ASSERT_TRUE(file_pair::open_input(input_file, fifo, file_pair::Hooks{}));
    input_name = fifo;
    EXPECT_EQ(verdict(), DeletionVerdict::not_regular);
}

// The deletion itself: the file unlinked is the one checked under the name
// it was renamed aside to, and no other file is ever replaced on the way.
struct DeletionItself : ExitDeletion {
    std::string names() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            all += entry.path().filename().string() + " ";
        return all;
    }
    file_pair::Deletion delete_checked() const {
        file_pair::Deletion deletion;
        deletion.verdict = DeletionVerdict::allowed;
        file_pair::InputEntry entry = file_pair::open_input_entry(input_name);
        file_pair::unlink_the_file_checked(entry, input_file, deletion);
        file_pair::close_input_entry(entry);
        return deletion;
    }
    static std::string contents(const std::string& name) {
        std::ifstream file(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
};

TEST_F(DeletionItself, UnlinksTheInputUnderANameOfItsOwn) {
    // A file that holds the first name the deletion would take.
    const std::string taken = folder + "/.tarnoval-" + std::to_string(::getpid()) + ".0";
    write_file(taken, "someone's");
    const file_pair::Deletion deletion = delete_checked();
    EXPECT_EQ(deletion.verdict, DeletionVerdict::allowed);
    EXPECT_EQ(deletion.error, 0);
    EXPECT_EQ(contents(taken), "someone's") << "a file under the name aside replaced";
    EXPECT_EQ(names(), ".tarnoval-" + std::to_string(::getpid()) + ".0 ") << "the input, and nothing else, gone";
}

TEST_F(DeletionItself, AnotherFileUnderTheNameIsPutBack) {
    // Renamed over the input's name after the verdict: never deleted.
    write_file(folder + "/other", "xyz");
    ASSERT_EQ(std::rename((folder + "/other").c_str(), input.c_str()), 0);
    const file_pair::Deletion deletion = delete_checked();
    EXPECT_EQ(deletion.verdict, DeletionVerdict::replaced);
    EXPECT_TRUE(deletion.left_as.empty());
    EXPECT_EQ(contents(input), "xyz");
    EXPECT_EQ(names(), "input.txt ");
}

TEST_F(ExitDeletion, KeepsAnInputThisUserMayNotWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to ask as another user";
    // Mode bits that allow writing, but not to this user: nobody, asking
    // about root's 0644 file.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
    // Opened again: a change of mode since the open is a change of the file.
    file_pair::close_stream(input_file);
    ASSERT_TRUE(file_pair::open_input(input_file, input, file_pair::Hooks{}));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(verdict() == DeletionVerdict::write_protected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(verdict(), DeletionVerdict::allowed) << "as root";
}

}  // namespace
