#pragma once

namespace Zobrel {

// Status codes the file system leaves as its last error; bundles share them.
enum FileSystemError : int {
    FS_NO_ERROR = 0,
    FS_INVALID_PARAMETER = -1,
    FS_OPERATION_CANCELED = -2,
    FS_PATH_TOO_LONG = -3,
    FS_MEDIA_REMOVED = -4,
    FS_WRONG_MEDIA = -5,
    FS_NOT_SUPPORTED = -6,
    FS_BUNDLE_NOT_LOADED = -7,
    FS_BUNDLE_CORRUPTED = -8,
    FS_BUNDLE_IN_USE = -9,
    FS_BUNDLE_FILE_DUPLICATED = -10,
    FS_NOT_FOUND = -17,
    FS_ALREADY_EXISTS = -18,
    FS_CANNOT_RENAME = -19,
    FS_DIRECTORY_NOT_EMPTY = -20,
    FS_SHARING_VIOLATION = -21,
    FS_ACCESS_DENIED = -22,
    FS_CRC_ERROR = -23,
    FS_UNKNOWN_ERROR = -24,
};

// The fixed English text of a status code; null for codes without one.
const char* FindFileSystemErrorText(int code);

} // namespace Zobrel
