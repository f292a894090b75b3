// A folder of the test's own under /tmp, removed with all it holds: the
// one place a test makes and removes one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

namespace test_support {

// A new folder /tmp/tarnoval-`label`.XXXXXX; empty when it cannot be made.
inline std::string make_temporary_folder(std::string_view label) {
    std::string pattern = "/tmp/tarnoval-" + std::string(label) + ".XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Removes only what make_temporary_folder made: nothing outside /tmp.
inline void remove_temporary_folder(const std::string& folder) {
    if (folder.rfind("/tmp/tarnoval-", 0) != 0 || folder.find("/..") != std::string::npos) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A fixture whose tests each get a folder of their own.
struct TemporaryFolderTest : testing::Test {
    std::string folder;
    void SetUp() override {
        folder = make_temporary_folder("test");
        ASSERT_FALSE(folder.empty()) << "no temporary folder";
    }
    void TearDown() override { remove_temporary_folder(folder); }
};

}  // namespace test_support
