#include "file_pair/copy_check.h"

#include <string>

#include <windows.h>

#include "file_pair/copy_comparison.h"
#include "file_pair/copy_verdict.h"
#include "file_pair/file_stream.h"
#include "file_pair/space_reservation.h"
#include "file_pair/stream_parts.h"
#include "windows_names.h"

namespace file_pair {

FileStamp stamp_of(NativeFile file) {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) == 0 ||
        GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) == 0) {
        return {};
    }
    return {standard.EndOfFile.QuadPart, basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
}

namespace {

// The folder of the file, for a message that names it.
std::string folder_of(const std::string& name) {
    std::wstring wide;
    if (!file_basics::wide_name(name, wide) || wide.empty()) return name;
    wchar_t full[32768];
    wchar_t* part = nullptr;
    const DWORD length = GetFullPathNameW(wide.c_str(), 32768, full, &part);
    if (length == 0 || length >= 32768 || part == nullptr || part == full) return name;
    return file_basics::utf8_name(std::wstring_view(full, static_cast<std::size_t>(part - full - 1)));
}

}  // namespace

// FlushFileBuffers writes the file's data and its record, its name with
// it, to the disk. False also when the file is to be deleted (no name left).
bool sync_to_disk(OutputFile& output) {
    if (FlushFileBuffers(output.fd) == 0) {
        note(output, Failed::sync, static_cast<int>(GetLastError()));
        return false;
    }
    FILE_STANDARD_INFO standard{};
    return GetFileInformationByHandleEx(output.fd, FileStandardInfo, &standard, sizeof standard) != 0 &&
           standard.DeletePending == 0;
}

bool holds_what_was_written(OutputFile& output) {
    if (!output.regular) return true;
    const FileStamp now = stamp_of(output.fd);
    if (now.size < 0) return true;
    const bool whole = now.size == output.position;
    if (!whole) note(output, Failed::changed);
    return whole;
}

// As on Linux (copy_check.cpp there), through the output's own handle,
// which was opened for reading too: the file the run wrote, whatever its
// name leads to now.
CopyCheck read_back(OutputFile& output, const InputFile& input) {
    if (output.written_from < 0 && output.position > 0) {
        note(output, Failed::changed);
        return CopyCheck::not_made;
    }
    if (output.hooks.convert == nullptr || !input.regular) return CopyCheck::not_made;
    if (!output.readable) return CopyCheck::unreadable;
    const std::int64_t from = output.written_from < 0 ? 0 : output.written_from;
    // The positional reads move the handle's position, which standard
    // output's shares with the caller: it is put back where the pass left it.
    LARGE_INTEGER where{};
    const LARGE_INTEGER none{};
    const bool placed = SetFilePointerEx(output.fd, none, &where, FILE_CURRENT) != 0;
    const ComparisonResult found = compare_files(input.fd, output.fd, from, output.position, output.hooks.convert);
    if (placed) SetFilePointerEx(output.fd, where, nullptr, FILE_BEGIN);
    // The caller's file, opened for writing alone, says nothing of what it holds.
    if (found.found == Comparison::failed && found.in_the_copy && found.error == ERROR_ACCESS_DENIED) {
        return CopyCheck::unreadable;
    }
    return copy_verdict(output, input, found, stamp_of(output.fd), stamp_of(input.fd).size);
}

void prepare_for_deletion(OutputFile& output, const std::string& name) {
    output.name = name;
    if (!output.regular) return;
    output.directory_name = folder_of(name);
    output.for_deletion = true;
}

}  // namespace file_pair
