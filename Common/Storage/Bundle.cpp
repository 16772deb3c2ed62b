/*
 * Holds the code that all bundles share: an end-of-file test on a handle, closing every open
 * handle under the bundle lock, and copying a platform file into the bundle. The copy reads the
 * whole file into memory, then writes it through the bundle's own OpenFile and WriteFile.
 */
#include "Common/Storage/Bundle.h"

#include "Common/Storage/FileSystem.h"

#include <vector>

namespace Zobrel {

Bundle::Bundle(std::string rootPath)
    : rootPath_(std::move(rootPath))
{
}

Bundle::~Bundle() = default;

bool Bundle::IsFileAtEof(FileHandle* handle)
{
    return handle->position >= handle->size;
}

int Bundle::CloseAllFiles()
{
    std::lock_guard guard(lock_);
    int closed = 0;
    // GetNext(nullptr) is asked again after each close, so the loop ends only if CloseFile takes
    // the handle out of openFiles_.
    while (FileHandle* handle = openFiles_.GetNext(nullptr)) {
        CloseFile(handle);
        ++closed;
    }
    return closed;
}

bool Bundle::ImportFile(const std::string& nativePath, const std::string& bundlePath)
{
    FileSystem* fileSystem = FileSystem::GetInstance();
    FileHandle* source = fileSystem->OpenFile(nativePath, OPEN_READ);
    if (!source)
        return false;
    std::int64_t size = fileSystem->GetFileSize(source);
    // Sizes above INT32_MAX are refused because ReadFile and WriteFile count bytes in int.
    if (size > INT32_MAX) {
        fileSystem->CloseFile(source);
        return false;
    }
    // One spare byte keeps the buffer valid for an empty file.
    std::vector<char> bytes(static_cast<size_t>(size) + 1);
    int count = static_cast<int>(size);
    bool complete = fileSystem->ReadFile(source, bytes.data(), count) == count;
    fileSystem->CloseFile(source);
    if (!complete)
        return false;

    FileHandle* target = OpenFile(bundlePath, OPEN_CREATE_ALWAYS);
    if (!target)
        return false;
    complete = WriteFile(target, bytes.data(), count) == count;
    CloseFile(target);
    return complete;
}

} // namespace Zobrel
