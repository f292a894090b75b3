// When -K may delete the input: every guard of the user's only copy, each
// failing on its own against a run that may delete.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_pair/deletion.h"
#include "file_pair/file_stream.h"

namespace {

using file_pair::DeletionVerdict;

struct ExitDeletion : testing::Test {
    std::string dir;
    std::string input;
    int fifo_writer = -1;
    // The pair as a run leaves it for the decision.
    std::string input_name;
    bool asked = true;
    file_pair::FileStream input_stream;
    file_pair::FileStream output_stream;

    void SetUp() override {
        char pattern[] = "/tmp/tarnoval-deletion.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        input = dir + "/input.txt";
        write_file(input, "abc");
        input_name = input;
        // Open, as the run leaves it until the decision.
        ASSERT_TRUE(file_pair::open_input(input_stream, input, file_pair::Hooks{}));
        // Asked for after a pass that read everything, a copy that reached the disk.
        asked = true;
        output_stream = file_pair::FileStream{};
        output_stream.on_disk = true;
    }
    void TearDown() override {
        file_pair::close_stream(input_stream);
        if (fifo_writer >= 0) ::close(fifo_writer);
        fifo_writer = -1;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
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
        const DeletionVerdict result = file_pair::deletion_verdict(asked, input_stream, output_stream, entry);
        file_pair::close_input_entry(entry);
        return result;
    }
    // Sets the input's modification time to the one it had at the open, plus `ns`.
    void set_mtime_from_open(long long ns) const {
        const timespec opened = input_stream.opened_mtime;
        const long long total = opened.tv_nsec + ns;
        const timespec times[2] = {{0, UTIME_OMIT}, {opened.tv_sec + total / 1000000000, total % 1000000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
    }
};

TEST_F(ExitDeletion, AllowedAfterACompletedPassWhoseCopyIsOnDisk) { EXPECT_EQ(verdict(), DeletionVerdict::allowed); }

TEST_F(ExitDeletion, EachGuardKeepsTheInputOnItsOwn) {
    struct Case {
        const char* what;
        std::function<void()> change;
        DeletionVerdict expected;
    };
    const Case cases[] = {
        {"without -K, or the pass did not reach the end", [&] { asked = false; }, DeletionVerdict::copy_incomplete},
        {"a read failed",
         [&] {
             input_stream.failure = {file_pair::Failed::read, EIO};
         },
         DeletionVerdict::copy_incomplete},
        {"a write or close failed",
         [&] {
             output_stream.failure = {file_pair::Failed::close, EIO};
         },
         DeletionVerdict::copy_incomplete},
        {"the copy is not known to be on disk", [&] { output_stream.on_disk = false; },
         DeletionVerdict::copy_not_on_disk},
        {"the name is gone", [&] { ASSERT_EQ(::unlink(input.c_str()), 0); }, DeletionVerdict::gone},
        {"the name is a symbolic link to the file read",
         [&] {
             input_name = dir + "/link";
             ASSERT_EQ(::symlink(input.c_str(), input_name.c_str()), 0);
         },
         DeletionVerdict::symbolic_link},
        {"another file renamed over the name",
         [&] {
             write_file(dir + "/other", "xyz");
             ASSERT_EQ(std::rename((dir + "/other").c_str(), input.c_str()), 0);
         },
         DeletionVerdict::replaced},
        // The same inode number on another file system.
        {"the name is on another device", [&] { input_stream.identity.device ^= 1; }, DeletionVerdict::replaced},
        {"appended to, time set back",
         [&] {
             write_file(input, "def", "ab");
             set_mtime_from_open(0);
         },
         DeletionVerdict::modified},
        {"written a second later, size kept", [&] { set_mtime_from_open(1000000000); }, DeletionVerdict::modified},
        {"written a nanosecond later, size kept", [&] { set_mtime_from_open(1); }, DeletionVerdict::modified},
        {"rewritten, size and modification time put back",
         [&] {
             write_file(input, "xyz");
             set_mtime_from_open(0);
         },
         DeletionVerdict::modified},
        {"write-protected", [&] { ASSERT_EQ(::chmod(input.c_str(), 0444), 0); }, DeletionVerdict::write_protected},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        TearDown();
        SetUp();
        ASSERT_EQ(verdict(), DeletionVerdict::allowed) << "before the change";
        entry.change();
        EXPECT_EQ(verdict(), entry.expected);
    }
}

TEST_F(ExitDeletion, NeverDeletesAnInputThatIsNoRegularFile) {
    // A FIFO read to its end, unchanged since: everything else would allow it.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fifo_writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // so that the open for reading does not wait
    ASSERT_GE(fifo_writer, 0);
    file_pair::close_stream(input_stream);
    ASSERT_TRUE(file_pair::open_input(input_stream, fifo, file_pair::Hooks{}));
    input_name = fifo;
    EXPECT_EQ(verdict(), DeletionVerdict::not_regular);
}

TEST_F(ExitDeletion, KeepsAnInputThisUserMayNotWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to ask as another user";
    // Mode bits that allow writing, but not to this user: nobody, asking
    // about root's 0644 file.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
    // Opened again: a change of mode since the open is a change of the file.
    file_pair::close_stream(input_stream);
    ASSERT_TRUE(file_pair::open_input(input_stream, input, file_pair::Hooks{}));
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
