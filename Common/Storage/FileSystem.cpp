/*
 * Supplies the shared file system logic on top of the platform's primitives: error texts,
 * directory listing, end-of-file tests, handle validation and the replacement of a whole file.
 * ReplaceFile creates a fresh file beside the target, writes, syncs and closes it, then renames it
 * over the target. On failure it deletes that file while keeping the failure's error code.
 */
#include "Common/Storage/FileSystem.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/InstalledService.h"
#include "Common/Core/Strings.h"

namespace Zobrel {

namespace {

// How many fresh names ReplaceFile tries while each one it gets already exists.
constexpr int REPLACEMENT_NAME_ATTEMPTS = 16;

} // namespace

FileSystem* FileSystem::GetInstance()
{
    return InstalledService<FileSystem>::Instance();
}

FileSystem::~FileSystem() = default;

std::string FileSystem::GetErrorText()
{
    // Any code that FindFileSystemErrorText has no text for is fatal.
    const char* text = FindFileSystemErrorText(GetLastError());
    if (!text)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::FileSystem.GetErrorText(): unknown error code %d", GetLastError()));
    // No code of ours says what the system refused (a full disk, no
    // descriptors left); its own text does.
    const std::string cause = GetLastError() == FS_UNKNOWN_ERROR ? GetSystemErrorText() : std::string();
    return cause.empty() ? std::string(text) : Sprintf("%s (%s)", text, cause.c_str());
}

bool FileSystem::GetDirectoryContents(std::vector<std::string>& out, const std::string& path, int kind, bool recursive)
{
    // The list is cleared first, so a missing folder leaves it empty; the listing starts at `path`
    // with an empty relative prefix.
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

ReplaceFileResult FileSystem::ReplaceFile(
    const std::string& path, std::initializer_list<std::string_view> contents, int openFlags)
{
    return ReplaceFile(
        path,
        [this, contents](FileHandle* handle) {
            // Parts are written in order and empty ones are skipped. The lambda runs only within
            // this call, while the list still exists.
            for (std::string_view part : contents) {
                const int size = static_cast<int>(part.size());
                if (size != 0 && WriteFile(handle, part.data(), size) != size)
                    return false;
            }
            return true;
        },
        openFlags);
}

ReplaceFileResult FileSystem::ReplaceFile(const std::string& path, const ContentWriter& write, int openFlags)
{
    RemoveAbandonedReplacements(path);
    std::string temporary;
    FileHandle* handle = nullptr;
    // Only a file this save created itself is written: a name that exists
    // (a leftover, or a link planted there) is passed over for another.
    const int createFresh = (openFlags & ~OPEN_CREATE_ALWAYS) | OPEN_WRITE | OPEN_CREATE_NEW;
    // Only FS_ALREADY_EXISTS earns another name; any other open failure stops the attempts at
    // once.
    for (int attempt = 0; !handle && attempt < REPLACEMENT_NAME_ATTEMPTS; ++attempt) {
        temporary = NameReplacement(path);
        handle = OpenFile(temporary, createFresh);
        if (!handle && GetLastError() != FS_ALREADY_EXISTS)
            break;
    }
    if (!handle)
        return REPLACE_NOT_CREATED;
    // Syncing runs only after `write` succeeds, and the handle is closed before the rename either
    // way.
    const bool written = write(handle) && SyncFile(handle);
    CloseFile(handle);
    if (written && Rename(temporary, path))
        return REPLACE_DONE;
    // Removing the file beside must not hide why the save failed.
    const int cause = GetLastError();
    DeleteFile(temporary);
    if (GetLastError() != cause)
        SetLastError(cause);
    return REPLACE_NOT_WRITTEN;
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
    // Each pass takes the first handle again, so the loop ends only once CloseFile has removed
    // every handle from openHandles_. lock_ is recursive, so the same thread may take it again
    // inside.
    while (FileHandle* handle = openHandles_.GetNext(nullptr)) {
        CloseFile(handle);
        ++closed;
    }
    return closed;
}

void FileSystem::ValidateHandle(const FileHandle* handle, const char* file, int line, const char* message)
{
    // Contains answers false for null, so a null handle is fatal too.
    if (!openHandles_.Contains(handle))
        PanicError(file, line, message);
}

} // namespace Zobrel
