/*
 * Maps each FileSystemError code to the fixed English message that GetErrorText reports.
 */
#include "Common/Storage/FileSystemError.h"

namespace Zobrel {

const char* FindFileSystemErrorText(int code)
{
    // Codes -11 to -16, like any other value not listed, have no case and fall to null.
    switch (code) {
    case FS_NO_ERROR: return "No errors";
    case FS_INVALID_PARAMETER: return "One or more parameters are wrong";
    case FS_OPERATION_CANCELED: return "Operation was canceled";
    case FS_PATH_TOO_LONG: return "Path is too long";
    case FS_MEDIA_REMOVED: return "Media was removed";
    case FS_WRONG_MEDIA: return "Wrong media was inserted";
    case FS_NOT_SUPPORTED: return "Function (operation) not supported";
    case FS_BUNDLE_NOT_LOADED: return "Bundle not loaded";
    case FS_BUNDLE_CORRUPTED: return "Bundle is corrupted";
    case FS_BUNDLE_IN_USE: return "Bundle is still in use (some files are opened)";
    case FS_BUNDLE_FILE_DUPLICATED: return "File in bundle is duplicated and is in use now";
    case FS_NOT_FOUND: return "File or directory not found";
    case FS_ALREADY_EXISTS: return "File or directory already exists";
    case FS_CANNOT_RENAME: return "Can not rename/move file or directory";
    case FS_DIRECTORY_NOT_EMPTY: return "Directory is not empty";
    case FS_SHARING_VIOLATION: return "Sharing violation error";
    case FS_ACCESS_DENIED: return "Access denied";
    case FS_CRC_ERROR: return "Data (CRC) error";
    // This is the text that GetErrorText extends with the system's own wording in parentheses.
    case FS_UNKNOWN_ERROR: return "Unknown system error";
    // Null tells GetErrorText the code has no text, which it treats as fatal.
    default: return nullptr;
    }
}

} // namespace Zobrel
