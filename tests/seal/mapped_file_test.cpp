// The read-only mapping the check reads the executable through: the bytes
// as they are in the file, and the failures as errno values.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "seal/mapped_file.h"

namespace {

// Gives each test its own temporary directory. rmdir removes only an empty directory, so
// write_file records the paths it creates and TearDown deletes those files first.
class MappedFileTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(::mkdtemp(directory_), nullptr); }
    void TearDown() override {
        for (const std::string& path : created_) std::remove(path.c_str());
        ::rmdir(directory_);
    }
    std::string write_file(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = std::string(directory_) + "/" + name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        // The path is returned even when the file cannot be opened, so the failure surfaces in the
        // caller's check of map_file.
        if (out == nullptr) return path;
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        created_.push_back(path);
        return path;
    }
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char directory_[32] = "/tmp/mapped-file-test.XXXXXX";
    std::vector<std::string> created_;
};

TEST_F(MappedFileTest, GivesTheFilesBytes) {
    // The sizes lie just below, at and just above 4096 bytes, a common page size, plus a single
    // byte and a file of many pages.
    for (std::size_t size : {1u, 4095u, 4096u, 4097u, 300000u}) {
        std::vector<unsigned char> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + size);
        const std::string path = write_file("file" + std::to_string(size), bytes);
        seal::MappedFile file;
        ASSERT_EQ(seal::map_file(path.c_str(), file), 0) << size;
        ASSERT_EQ(file.size, size);
        EXPECT_EQ(std::vector<unsigned char>(file.data, file.data + file.size), bytes) << size;
        seal::unmap_file(file);
        EXPECT_EQ(file.data, nullptr);
    }
}

TEST_F(MappedFileTest, AnEmptyFileIsEmptyAndNoFailure) {
    const std::string path = write_file("empty", {});
    // mmap refuses a length of 0, so an empty file cannot simply be passed on to it; unmap_file
    // must also accept the result.
    seal::MappedFile file;
    EXPECT_EQ(seal::map_file(path.c_str(), file), 0);
    EXPECT_EQ(file.size, 0u);
    seal::unmap_file(file);
}

TEST_F(MappedFileTest, ReportsWhyItCannotMap) {
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {std::string(directory_) + "/missing", ENOENT},
        {directory_, EINVAL},  // not a regular file
        {"/dev/null", EINVAL},
    };
    for (const auto& c : cases) {
        // Starts with a non-null pointer and size 1, so the checks below show that a failed
        // map_file clears both fields. The pointer is never read through.
        seal::MappedFile file{reinterpret_cast<const unsigned char*>(this), 1};
        EXPECT_EQ(seal::map_file(c.path.c_str(), file), c.error) << c.path;
        EXPECT_EQ(file.data, nullptr) << c.path;
        EXPECT_EQ(file.size, 0u) << c.path;
    }
}

}  // namespace
