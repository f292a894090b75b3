// The input and the output of a run, from the open to the close: plain
// descriptors (handles on Windows), each with the first failure that befell it kept, so that a
// read error is never taken for the end of a file, and the output's
// directory held for its sync. Nothing here prints; what the pair needs
// from the program above (a pending break, the wait for a full pipe) is
// handed in. The library's face: its records. Each operation's header
// is named after the file that does it.
#pragma once

#include <cstdint>
#include <string>

#include "file_basics/file_identity.h"
#include "file_pair/copy_comparison.h"

namespace file_pair {

// What an open file is on the system built for (file_basics' system_files.h):
// a descriptor or a handle, a file time, the file's mode, its identity.
using file_basics::FileIdentity, file_basics::FileMode, file_basics::FileTime, file_basics::NativeFile;
using file_basics::no_file;

// Handed in by the program. Any of them left out (a test of this library
// alone): no break is ever pending, a full pipe is waited for with poll,
// and no standard descriptor was closed at start.
struct Hooks {
    bool (*break_requested)() = nullptr;
    void (*wait_writable)(NativeFile fd) = nullptr;
    // A standard descriptor (0 to 2) the caller left closed holds a stand-in
    // of the program's own, which is no file to read or write.
    bool (*closed_at_start)(int fd) = nullptr;
    // The pass's conversion, for the reading back of a copy that a deletion
    // rests on; without it no copy is found verified.
    Convert convert = nullptr;
    // Called just before room is reserved for the copy: what gives it back
    // at a fatal signal must be in place first.
    void (*before_reserving)() = nullptr;
};

// What failed in one file.
enum class Failed {
    nothing,
    open,         // error: the open's
    same_file,    // the output is the input under another name
    locked,       // another run holds the output's lock
    unsure,       // the output may be standard output's file, and cannot be told apart
    emptying,     // the output could not be emptied
    read,         // error: the read's
    ended_early,  // a regular input ended before the size it had at the open
    write,        // error: the write's (EINTR: a break stopped it)
    changed,      // the output does not hold what was written, or cannot be read back
    sync,         // error: of the file's sync or its directory's
    close,        // error: the close's
};
struct Failure {
    Failed what = Failed::nothing;
    int error = 0;  // errno (on Windows GetLastError's code), where the failure has one
};

// A file's size and times, to tell whether another program wrote it since.
struct FileStamp {
    std::int64_t size = -1;
    FileTime mtime{};
    FileTime ctime{};  // Windows: the change time of the file's record (FILE_BASIC_INFO)
    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.size == b.size && file_basics::same_time(a.mtime, b.mtime) && file_basics::same_time(a.ctime, b.ctime);
    }
};

// What the reading back of the copy found, with -K after a whole pass.
enum class CopyCheck {
    not_made,           // not asked for, or no regular copy on the disk to read
    verified,           // synced with its folder, and the input as it stands converted
    unreadable,         // synced, but its mode bits keep it from being read back
    folder_unreadable,  // synced, but its folder may not be read, to sync the copy's name there
    input_differs,      // the input read again is not what the copy was made of
    input_unreadable,   // the input could not be read again
};

// What either file has.
struct OpenFile {
    NativeFile fd = no_file;
    std::int64_t position = 0;  // bytes read from (or handed to) the file so far
    Failure failure;            // the first failure, if any
    FileIdentity identity;      // of the open file
    bool regular = false;
    FileMode mode = 0;             // type and permission bits at the open (Windows: the attributes)
    std::int64_t opened_size = 0;  // size, modification and change time at the open
    FileTime opened_mtime{};
    FileTime opened_ctime{};
    Hooks hooks;
};

struct InputFile : OpenFile {};

struct OutputFile : OpenFile {
    bool shared_with_caller = false;  // the caller's open file (a standard descriptor)
    std::int64_t reserved = 0;        // bytes reserved on the disk beyond what is written
    NativeFile lock = no_file;        // held past the close until the deletion is decided
    NativeFile directory = no_file;   // held from the open for the sync (Linux)
    int directory_error = 0;          // why it could not be opened
    std::string directory_name;       // the directory's path, as it was opened
    CopyCheck check = CopyCheck::not_made;
    // Kept only where a deletion rests on it: where the first byte written
    // landed, and the file as the pass left it.
    bool for_deletion = false;
    std::int64_t written_from = -1;
    FileStamp after_pass;
    std::string name;      // as opened: the way back to it without /proc
    bool readable = true;  // Windows: opened for reading too, so that it can be read back
};

struct FilePair {
    InputFile input;
    OutputFile output;
};

}  // namespace file_pair
