// A file of the test's own holding given bytes, read through its
// descriptor: on Linux a file in memory (memfd).
#pragma once

#include <span>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "system_files.h"

struct ScratchFile {
    file_basics::NativeFile fd = ::memfd_create("tarnoval-comparison", MFD_CLOEXEC);
    explicit ScratchFile(std::span<const unsigned char> bytes) {
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    ~ScratchFile() { ::close(fd); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
};
