#include "file_pair/file_stream.h"

#include <string>

#include <windows.h>

#include "file_basics/file_identity.h"
#include "file_pair/copy_check.h"
#include "file_pair/stream_parts.h"
#include "windows_names.h"

namespace file_pair {

using file_basics::identity_of;

namespace {

// "An operation is not supported on a directory." (winerror.h's
// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw-w64's headers lack).
constexpr DWORD directory_not_supported = 336;

NativeFile open_named(const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    std::wstring wide;
    if (!file_basics::wide_name(name, wide) || wide.empty()) {
        SetLastError(name.empty() ? ERROR_PATH_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION);
        return no_file;
    }
    const HANDLE file = CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
    return file == INVALID_HANDLE_VALUE ? no_file : file;
}

void remember_identity(OpenFile& file) {
    static_cast<void>(identity_of(file.fd, file.identity));
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (GetFileType(file.fd) != FILE_TYPE_DISK ||
        GetFileInformationByHandleEx(file.fd, FileBasicInfo, &basic, sizeof basic) == 0 ||
        GetFileInformationByHandleEx(file.fd, FileStandardInfo, &standard, sizeof standard) == 0) {
        return;
    }
    file.regular = standard.Directory == 0;
    file.mode = basic.FileAttributes;
    file.opened_size = standard.EndOfFile.QuadPart;
    file.opened_mtime = basic.LastWriteTime.QuadPart;
    file.opened_ctime = basic.ChangeTime.QuadPart;
}

NativeFile standard_handle(int fd) {
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const HANDLE handle = GetStdHandle(which[fd]);
    return handle == INVALID_HANDLE_VALUE ? no_file : handle;
}

// The stand-in that the console put on a closed standard handle: a name
// for it is no file the user has.
bool is_stand_in(const OpenFile& file) {
    for (int fd = 0; fd <= 2; ++fd) {
        FileIdentity standard;
        if (closed_at_start(file.hooks, fd) && identity_of(standard_handle(fd), standard) &&
            standard == file.identity) {
            return true;
        }
    }
    return false;
}

void take_open_file(OpenFile& file, NativeFile handle, const Hooks& hooks) {
    file = OpenFile{};
    file.fd = handle;
    file.hooks = hooks;
    remember_identity(file);
}

// The run holds the output as long as it owns it: the open shares only
// reading, so no other program (a second run) may write, rename or delete
// it meanwhile. A duplicate of the handle keeps that hold past the close of
// the output's own, until the deletion is decided.
void hold_output(OutputFile& output) {
    if (!output.regular) return;
    HANDLE holder = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), output.fd, GetCurrentProcess(), &holder, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) != 0) {
        output.lock = holder;
    }
}

bool truncate_output(OutputFile& output) {
    if (!output.regular || stream_length(output) == 0) return true;
    FILE_END_OF_FILE_INFO end{};
    return SetFileInformationByHandle(output.fd, FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool is_directory(const std::string& name) {
    std::wstring wide;
    if (!file_basics::wide_name(name, wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

void close_descriptor(OpenFile& file) {
    if (file.fd == no_file) return;
    const BOOL closed = CloseHandle(file.fd);
    file.fd = no_file;
    if (closed == 0) note(file, Failed::close, static_cast<int>(GetLastError()));
}

void close_file(OutputFile& output) { close_descriptor(output); }

bool open_input(InputFile& input, const std::string& name, const Hooks& hooks) {
    input = InputFile{};
    input.hooks = hooks;
    // Shared with every other program, as on Linux: a change meanwhile is
    // seen by the reading back, and the deletion needs a handle of its own.
    const NativeFile file = open_named(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (file == no_file) {
        const DWORD error = GetLastError();
        // A folder cannot be opened as a file at all; say so, not "denied".
        const bool folder = error == ERROR_ACCESS_DENIED && is_directory(name);
        return fail_open(input, Failed::open, static_cast<int>(folder ? directory_not_supported : error));
    }
    take_open_file(input, file, hooks);
    if (is_stand_in(input)) return fail_open(input, Failed::open, ERROR_INVALID_HANDLE);
    return true;
}

bool open_output(OutputFile& output, const std::string& name, const InputFile& input, const Hooks& hooks,
                 bool for_deletion) {
    output = OutputFile{};
    output.hooks = hooks;
    // Opened, not emptied: first it must be known not to be the input.
    // Read too, for the reading back; a file this user may write but not
    // read is opened for writing alone, and is not read back.
    bool readable = true;
    NativeFile file = open_named(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL);
    if (file == no_file && GetLastError() == ERROR_ACCESS_DENIED) {
        readable = false;
        file = open_named(name, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    }
    if (file == no_file) {
        const DWORD error = GetLastError();
        // Another program (a second run) writes it, or holds it as we would.
        if (error == ERROR_SHARING_VIOLATION) return fail_open(output, Failed::locked, static_cast<int>(error));
        return fail_open(output, Failed::open, static_cast<int>(error));
    }
    take_open_file(output, file, hooks);
    output.readable = readable;
    if (is_stand_in(output)) return fail_open(output, Failed::open, ERROR_INVALID_HANDLE);
    if (output.identity == input.identity) return fail_open(output, Failed::same_file, 0);
    hold_output(output);
    if (!truncate_output(output)) return fail_open(output, Failed::emptying, static_cast<int>(GetLastError()));
    if (for_deletion) prepare_for_deletion(output, name);
    return true;
}

int names_standard_descriptor(const std::string& name, const Hooks& hooks) {
    // Only what the name leads to counts: opened to look at, nothing more.
    const NativeFile named = open_named(name, FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, 0);
    if (named == no_file) return -1;
    FileIdentity wanted;
    // NUL and other devices have no identity: a copy thrown away cannot spoil
    // the program's text.
    const bool known = GetFileType(named) == FILE_TYPE_DISK && identity_of(named, wanted);
    CloseHandle(named);
    if (!known) return -1;
    bool unsure = false;
    for (const int fd : {1, 2}) {
        FileIdentity standard;
        if (closed_at_start(hooks, fd) || !identity_of(standard_handle(fd), standard)) continue;
        if (standard == wanted) return fd;
        // A file id alike on a volume whose serial number the system left
        // out (wine gives 0 for an inherited handle): the same file, or one
        // of another volume, which cannot be told. Opened by name and emptied
        // it would take the program's text into the copy.
        if (standard.volume == 0 && standard.id_low == wanted.id_low && standard.id_high == wanted.id_high) {
            unsure = true;
        }
    }
    return unsure ? standard_unsure : -1;
}

bool open_standard_output(OutputFile& output, int standard_fd, const std::string& name, const InputFile& input,
                          const Hooks& hooks, bool for_deletion) {
    output = OutputFile{};
    output.hooks = hooks;
    HANDLE own = nullptr;
    const NativeFile standard = standard_handle(standard_fd);
    if (standard == no_file || DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &own, 0, FALSE,
                                               DUPLICATE_SAME_ACCESS) == 0) {
        return fail_open(output, Failed::open,
                         static_cast<int>(standard == no_file ? ERROR_INVALID_HANDLE : GetLastError()));
    }
    take_open_file(output, own, hooks);
    output.shared_with_caller = true;
    if (output.identity == input.identity) return fail_open(output, Failed::same_file, 0);
    if (for_deletion) prepare_for_deletion(output, name);
    return true;
}

std::int64_t stream_length(const OpenFile& file) {
    FILE_STANDARD_INFO standard{};
    if (file.fd == no_file || GetFileType(file.fd) != FILE_TYPE_DISK ||
        GetFileInformationByHandleEx(file.fd, FileStandardInfo, &standard, sizeof standard) == 0 ||
        standard.Directory != 0) {
        return 0;
    }
    return standard.EndOfFile.QuadPart;
}

void close_stream(InputFile& input) { close_descriptor(input); }

void close_stream(OutputFile& output) {
    close_file(output);
    if (output.lock != no_file) CloseHandle(output.lock);
    output.lock = no_file;
}

}  // namespace file_pair
