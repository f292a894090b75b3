#include "file_basics/file_identity.h"

#include <cstring>

#include <windows.h>

namespace file_basics {

bool identity_of(NativeFile fd, FileIdentity& identity) {
    if (fd == no_file) return false;
    // The id of 128 bits where the file system gives one (ReFS's ids do not
    // fit the index of 64); the older call's serial number and index else.
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(fd, FileIdInfo, &id, sizeof id) != 0) {
        std::uint64_t parts[2];
        static_assert(sizeof parts == sizeof id.FileId);
        std::memcpy(parts, &id.FileId, sizeof parts);
        identity = {id.VolumeSerialNumber, parts[0], parts[1]};
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(fd, &info) == 0) return false;
    identity = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, 0};
    return true;
}

bool same_file(NativeFile a, NativeFile b) {
    FileIdentity first, second;
    return identity_of(a, first) && identity_of(b, second) && first == second;
}

}  // namespace file_basics
