#include "Common/Storage/FileSystem.h"

#include "Common/Core/Fatal.h"

namespace Zobrel {

FileSystem::~FileSystem() = default;

std::string FileSystem::GetErrorText()
{
    const char* text = FindFileSystemErrorText(GetLastError());
    if (!text)
        PanicError(__FILE__, __LINE__, "");
    return text;
}

bool FileSystem::GetDirectoryContents(std::vector<std::string>& out, const std::string& path, int kind, bool recursive)
{
    out.clear();
    if (!PathExists(path, FIND_DIRECTORY)) {
        SetLastError(FS_NOT_FOUND);
        return false;
    }
    return ListDirectory(out, path, "", kind, recursive);
}

bool FileSystem::IsFileAtEof(FileHandle* handle)
{
    ValidateHandle(handle, __FILE__, __LINE__, "Zobrel::FileSystem.IsFileAtEof(): invalid file handle");
    return handle->position >= handle->size;
}

void FileSystem::SetCallback(Callback callback, void* user)
{
    callback_ = callback;
    callbackUser_ = user;
}

int FileSystem::CloseAllFiles()
{
    std::lock_guard guard(lock_);
    int closed = 0;
    while (FileHandle* handle = openHandles_.GetNext(nullptr)) {
        CloseFile(handle);
        ++closed;
    }
    return closed;
}

void FileSystem::ValidateHandle(const FileHandle* handle, const char* file, int line, const char* message)
{
    if (!openHandles_.Contains(handle))
        PanicError(file, line, message);
}

} // namespace Zobrel
