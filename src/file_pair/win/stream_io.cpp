#include "file_pair/stream_io.h"

#include <algorithm>

#include <windows.h>

#include "file_basics/file_system_kinds.h"
#include "file_pair/stream_parts.h"

namespace file_pair {

namespace {

// The largest count one call moves: ReadFile and WriteFile take 32 bits.
constexpr std::int64_t largest_call = std::int64_t{1} << 30;

std::int64_t position_of(NativeFile file) {
    LARGE_INTEGER now{};
    const LARGE_INTEGER none{};
    return SetFilePointerEx(file, none, &now, FILE_CURRENT) != 0 ? now.QuadPart : -1;
}

std::int64_t size_of(NativeFile file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) != 0 ? size.QuadPart : -1;
}

// As on Linux (stream_io.cpp there): with -K a regular output holds what
// this run wrote and nothing else, block by block.
bool holds_ours_alone(const OutputFile& output) {
    const std::int64_t size = size_of(output.fd);
    if (size < 0) return true;
    const std::int64_t ours = (output.written_from < 0 ? 0 : output.written_from) + output.position;
    return output.shared_with_caller ? size >= ours : size == ours;
}

bool ours_end_at_the_position(const OutputFile& output) {
    if (!output.shared_with_caller || output.written_from < 0) return true;
    return position_of(output.fd) == output.written_from + output.position;
}

}  // namespace

std::int64_t read_fully_at(NativeFile fd, unsigned char* buffer, std::int64_t size, std::int64_t offset) {
    std::int64_t got = 0;
    while (got < size) {
        OVERLAPPED at{};
        const std::int64_t from = offset + got;
        at.Offset = static_cast<DWORD>(from & 0xffffffff);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD part = 0;
        const auto count = static_cast<DWORD>(std::min(size - got, largest_call));
        if (ReadFile(fd, buffer + got, count, &part, &at) == 0) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (part == 0) break;
        got += part;
    }
    return got;
}

// Windows reads ahead for a file opened for sequential reading (the input
// is); nothing to advise here.
void will_read_through(NativeFile, std::int64_t, std::int64_t) {}

int last_error() { return static_cast<int>(GetLastError()); }

std::int64_t read_some(InputFile& input, unsigned char* buffer, std::int64_t size) {
    DWORD got = 0;
    if (ReadFile(input.fd, buffer, static_cast<DWORD>(std::min(size, largest_call)), &got, nullptr) != 0) {
        input.position += got;
        return got;
    }
    const DWORD error = GetLastError();
    // A pipe whose writer is gone has ended.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    if (error == ERROR_OPERATION_ABORTED && break_requested(input.hooks)) return 0;
    note(input, Failed::read, static_cast<int>(error));
    return -1;
}

bool read_again(const InputFile& input, std::span<unsigned char> last) {
    if (!input.regular) return false;
    const std::int64_t end = position_of(input.fd);
    const auto size = static_cast<std::int64_t>(last.size());
    if (end < size) return false;
    const bool read = read_fully_at(input.fd, last.data(), size, end - size) == size;
    // A positional read moves a Windows handle's position: put it back.
    LARGE_INTEGER back{};
    back.QuadPart = end;
    return SetFilePointerEx(input.fd, back, nullptr, FILE_BEGIN) != 0 && read;
}

bool ended_before_its_size(InputFile& input) {
    if (!input.regular || input.position >= input.opened_size) return false;
    if (!file_basics::file_system_kind_of(input.fd).size_is_promise) return false;
    note(input, Failed::ended_early);
    return true;
}

bool write_block(OutputFile& output, const unsigned char* buffer, std::int64_t size) {
    while (size > 0) {
        if (break_requested(output.hooks)) {
            note(output, Failed::write, ERROR_OPERATION_ABORTED);
            return false;
        }
        if (output.for_deletion && (output.position > 0 || !output.shared_with_caller) && !holds_ours_alone(output)) {
            note(output, Failed::changed);
            return false;
        }
        DWORD put = 0;
        if (WriteFile(output.fd, buffer, static_cast<DWORD>(std::min(size, largest_call)), &put, nullptr) == 0) {
            note(output, Failed::write, static_cast<int>(GetLastError()));
            return false;
        }
        if (put == 0) {
            note(output, Failed::write, ERROR_WRITE_FAULT);
            return false;
        }
        if (output.for_deletion && output.written_from < 0) {
            const std::int64_t after = position_of(output.fd);
            output.written_from = after >= put ? after - put : -1;
        }
        buffer += put;
        size -= put;
        output.position += put;
        if (output.for_deletion && !ours_end_at_the_position(output)) {
            note(output, Failed::changed);
            return false;
        }
    }
    return true;
}

// A Windows pipe's size is set by whoever made it, and a write to it waits
// until the reader takes the bytes: both are left as they are.
void enlarge_pipe(const OutputFile&) {}
void write_without_blocking(OutputFile&) {}

}  // namespace file_pair
