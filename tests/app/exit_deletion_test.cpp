// When the exit routine may delete the input: every condition that guards
// the user's only copy, each failing on its own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/exit_routine.h"
#include "run_record/file_stream.h"
#include "run_record/run_state.h"

namespace {

// Checks app::input_may_be_deleted() against real files in a temporary directory. SetUp puts the
// global run state into a shape that allows deletion; a test then spoils a field of that state or
// the file behind the name and expects a refusal. The starting shape must stay fully permissive,
// or a refusal would not show which condition caused it.
struct ExitDeletion : testing::Test {
    std::string dir;
    std::string input;

    void SetUp() override {
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/tarnoval-deletion.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        input = dir + "/input.txt";
        write_file(input, "abc");
        run_record::RunState& run = run_record::run_state;
        run = run_record::RunState{};
        run.input_name = input;
        // The real open leaves in input_stream the identity of the file that was read, so another
        // file under the same name can be told apart later.
        ASSERT_TRUE(run_record::open_input(run.input_stream, input));
        ASSERT_TRUE(run_record::close_stream(run.input_stream));
        // A pass that read everything and a copy that reached the disk.
        run.delete_input = 1;
        run.current_byte = -1;
        run.output_on_disk = true;
    }
    void TearDown() override {
        run_record::run_state = run_record::RunState{};
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    static void write_file(const std::string& name, const char* text) {
        std::FILE* file = std::fopen(name.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    }
};

TEST_F(ExitDeletion, AllowedAfterACompletedPassWhoseCopyIsOnDisk) {
    EXPECT_TRUE(app::input_may_be_deleted());
}

TEST_F(ExitDeletion, EachMissingConditionKeepsTheInput) {
    run_record::RunState& run = run_record::run_state;
    run.delete_input = 0;
    EXPECT_FALSE(app::input_may_be_deleted()) << "without -K";
    run.delete_input = 1;
    // Neither 0 nor 'x' is the end mark -1; 0 has its own check because a NUL byte must not pass
    // for the end.
    run.current_byte = 0;
    EXPECT_FALSE(app::input_may_be_deleted()) << "the pass did not reach the end";
    run.current_byte = 'x';
    EXPECT_FALSE(app::input_may_be_deleted()) << "the pass stopped on a byte";
    run.current_byte = -1;
    run.io_failed = true;
    EXPECT_FALSE(app::input_may_be_deleted()) << "a read, write or close failed";
    run.io_failed = false;
    run.output_on_disk = false;
    EXPECT_FALSE(app::input_may_be_deleted()) << "the copy is not known to be on disk";
    run.output_on_disk = true;
    EXPECT_TRUE(app::input_may_be_deleted());
}

TEST_F(ExitDeletion, KeepsTheInputWhenItsNameNowNamesAnotherFile) {
    const std::string other = dir + "/other.txt";
    write_file(other, "not the file that was read");
    // Both files exist until the rename, so the newcomer cannot have the old inode number. It is
    // regular and writable, which leaves its identity as the reason to refuse.
    ASSERT_EQ(std::rename(other.c_str(), input.c_str()), 0);
    EXPECT_FALSE(app::input_may_be_deleted());
}

TEST_F(ExitDeletion, KeepsTheInputWhenItIsGoneOrADirectory) {
    ASSERT_EQ(::unlink(input.c_str()), 0);
    EXPECT_FALSE(app::input_may_be_deleted());
    ASSERT_EQ(::mkdir(input.c_str(), 0700), 0);
    EXPECT_FALSE(app::input_may_be_deleted());
}

TEST_F(ExitDeletion, KeepsAWriteProtectedInput) {
    ASSERT_EQ(::chmod(input.c_str(), 0444), 0);
    EXPECT_FALSE(app::input_may_be_deleted());
    ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
    EXPECT_TRUE(app::input_may_be_deleted());
}

TEST_F(ExitDeletion, NeverDeletesAnInputThatIsNoRegularFile) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    run_record::RunState& run = run_record::run_state;
    run.input_name = fifo;
    struct stat info {};
    // The identity is taken with stat, since a plain open of a FIFO for reading would wait for a
    // writer. With device and inode matching, a replaced file cannot be the reason for the
    // refusal.
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    run.input_stream.device = info.st_dev;
    run.input_stream.inode = info.st_ino;
    run.input_stream.regular = false;
    EXPECT_FALSE(app::input_may_be_deleted());
}

}  // namespace
