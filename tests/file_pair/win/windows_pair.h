// The file pair's tests on Windows: real files under the test's own
// folder, and a run's pass over them as the program makes it.
#pragma once

#include <cstdint>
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

namespace file_pair_test {

inline constexpr file_pair::Hooks converting{nullptr, nullptr, nullptr, upcase::upcase_block};

struct WindowsPair : test_support::TemporaryFolderTest {
    std::string input;
    std::string output;
    file_pair::FilePair files;
    file_pair::OutputFile second_run;  // another run's output, on the same name
    file_pair::InputEntry entry;       // the input's entry, as the deletion holds it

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
        file_pair::close_stream(second_run);
        file_pair::close_input_entry(entry);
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

}  // namespace file_pair_test
