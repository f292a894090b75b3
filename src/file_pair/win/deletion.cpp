#include "file_pair/deletion.h"

#include <string>

#include <windows.h>

#include "file_basics/file_identity.h"
#include "file_pair/stream_parts.h"
#include "windows_names.h"

namespace file_pair {

using file_basics::identity_of;

namespace {

NativeFile open_entry(const std::wstring& name, DWORD access) {
    // The entry itself, never what a link (a reparse point) leads to; a
    // folder is opened too (backup semantics), to be told from a file.
    const HANDLE file = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr);
    return file == INVALID_HANDLE_VALUE ? no_file : file;
}

struct Seen {
    bool known = false;
    FileIdentity identity;
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
};

Seen look_at(NativeFile file) {
    Seen seen;
    seen.known = identity_of(file, seen.identity) &&
                 GetFileInformationByHandleEx(file, FileBasicInfo, &seen.basic, sizeof seen.basic) != 0 &&
                 GetFileInformationByHandleEx(file, FileStandardInfo, &seen.standard, sizeof seen.standard) != 0;
    return seen;
}

bool unchanged_since_the_open(const Seen& seen, const InputFile& input) {
    return seen.standard.EndOfFile.QuadPart == input.opened_size &&
           seen.basic.LastWriteTime.QuadPart == input.opened_mtime &&
           seen.basic.ChangeTime.QuadPart == input.opened_ctime;
}

}  // namespace

InputEntry open_input_entry(const std::string& path) {
    InputEntry entry;
    std::wstring wide;
    if (!file_basics::wide_name(path, wide) || wide.empty()) return entry;
    entry.file = open_entry(wide, DELETE | FILE_READ_ATTRIBUTES);
    entry.may_delete = entry.file != no_file;
    // Refused the right to delete (a read-only file, the folder's or the
    // file's permissions): opened only to be looked at, so the verdict
    // still tells which it is.
    if (entry.file == no_file && GetLastError() == ERROR_ACCESS_DENIED)
        entry.file = open_entry(wide, FILE_READ_ATTRIBUTES);
    if (entry.file == no_file) entry.error = static_cast<int>(GetLastError());
    return entry;
}

void close_input_entry(InputEntry& entry) {
    if (entry.file != no_file) CloseHandle(entry.file);
    entry.file = no_file;
}

DeletionVerdict deletion_verdict(bool asked, const InputFile& input, const OutputFile& output,
                                 const InputEntry& entry) {
    const DeletionVerdict by_the_copy = verdict_of_the_copy(asked, input, output);
    if (by_the_copy != DeletionVerdict::allowed) return by_the_copy;
    if (entry.file == no_file) return DeletionVerdict::gone;
    const Seen now = look_at(entry.file);
    if (!now.known) return DeletionVerdict::gone;
    if ((now.basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return DeletionVerdict::symbolic_link;
    if (now.identity != input.identity) return DeletionVerdict::replaced;
    if (now.standard.Directory != 0 || GetFileType(entry.file) != FILE_TYPE_DISK) return DeletionVerdict::not_regular;
    // A read-only file is kept, as a write-protected one on Linux; so is one
    // this user may not delete.
    if ((now.basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0 || !entry.may_delete) {
        return DeletionVerdict::write_protected;
    }
    if (!unchanged_since_the_open(now, input)) return DeletionVerdict::modified;
    return DeletionVerdict::allowed;
}

void unlink_the_file_checked(const InputEntry& entry, const InputFile& input, Deletion& deletion) {
    // The handle is the file that was checked, whatever took its name since:
    // its identity, size and times are read again on this very handle, and
    // only then is it marked for deletion, which removes it when the last
    // handle to it (the input's) is closed.
    const Seen now = look_at(entry.file);
    if (!now.known || now.identity != input.identity) {
        deletion.verdict = DeletionVerdict::replaced;
        return;
    }
    if (!unchanged_since_the_open(now, input)) {
        deletion.verdict = DeletionVerdict::modified;
        return;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (SetFileInformationByHandle(entry.file, FileDispositionInfo, &disposition, sizeof disposition) == 0) {
        deletion.error = static_cast<int>(GetLastError());
    }
}

}  // namespace file_pair
