// The test support's system part on Windows, for the tests run under wine
// (see host_shell.h). Wine starts a program of the build machine given
// its path, but the handle it returns does not wait for it, so the
// command writes its status into a file of its own at its end, which is
// waited for.
#pragma once

#include <direct.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace test_support::system_part {

inline bool make_folder(std::string& pattern) {
    return _mktemp_s(pattern.data(), pattern.size() + 1) == 0 && _mkdir(pattern.c_str()) == 0;
}

// The command line of a Windows program, as wine splits it for a program
// of the build machine: one argument in double quotes.
inline std::string quoted(const std::string& argument) {
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

// The command's status, or -1 when it could not be started or did not end
// within two minutes.
inline int run_host_shell(const std::string& command) {
    std::string status_file = "/tmp/tarnoval-shell.XXXXXX";
    if (_mktemp_s(status_file.data(), status_file.size() + 1) != 0) return -1;
    const std::string script = "(" + command + "); echo $? > '" + status_file + ".part' && mv '" + status_file +
                               ".part' '" + status_file + "'";
    std::string line = "sh -c " + quoted(script);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) ==
        0) {
        return -1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    int status = -1;
    for (int waited_ms = 0; waited_ms < 120000; waited_ms += 10) {
        if (std::FILE* file = std::fopen(status_file.c_str(), "r")) {
            if (std::fscanf(file, "%d", &status) != 1) status = -1;
            std::fclose(file);
            std::remove(status_file.c_str());
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

}  // namespace test_support::system_part
