// A file of the test's own holding given bytes, read through its handle:
// on Windows a temporary file that goes with its handle.
#pragma once

#include <span>
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "system_files.h"

// Writes the given bytes to a temporary file and keeps its one handle in `fd` until destruction. A
// constructor that fails returns early with `fd` still `no_file`, which the destructor skips.
// Copying is deleted because two owners would close the same handle.
struct ScratchFile {
    file_basics::NativeFile fd = file_basics::no_file;
    explicit ScratchFile(std::span<const unsigned char> bytes) {
        wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
        const bool named = GetTempPathW(MAX_PATH + 1, folder) != 0 && GetTempFileNameW(folder, L"tar", 0, name) != 0;
        EXPECT_TRUE(named);
        if (!named) return;
        // GetTempFileNameW has already created the file empty, so CREATE_ALWAYS opens it over
        // again; share mode 0 keeps other opens out.
        const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        if (file == INVALID_HANDLE_VALUE) return;
        fd = file;
        DWORD put = 0;
        EXPECT_NE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr), 0);
        EXPECT_EQ(put, bytes.size());
    }
    ~ScratchFile() {
        if (fd != file_basics::no_file) CloseHandle(fd);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
};
