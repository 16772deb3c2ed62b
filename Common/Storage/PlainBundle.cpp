/*
 * Maps a bundle onto a folder on disk. Each path operation first checks the relative path and
 * joins it to the root through BuildFullPath, then hands the full path to the installed file
 * system. A path that fails the check makes the operation return false, 0 or null without touching
 * the disk.
 */
#include "Common/Storage/PlainBundle.h"

#include "Common/Core/Paths.h"
#include "Common/Storage/FileSystem.h"

namespace Zobrel {

namespace {

FileSystem* Disk()
{
    // Every call in this file goes to the installed FileSystem instance.
    return FileSystem::GetInstance();
}

} // namespace

PlainBundle::PlainBundle(std::string rootPath)
    : Bundle(std::move(rootPath))
{
}

bool PlainBundle::BuildFullPath(const std::string& relative, std::string& full) const
{
    std::string normalized = GetNormalizedPath(relative);
    // After normalizing, a path of two or more characters that begins with './' or '..', such as
    // '../save' or '..', is refused, while '.' alone passes.
    if (normalized.size() > 1 && (normalized.starts_with("./") || normalized.starts_with("..")))
        return false;
    full = ConcatPaths(rootPath_, normalized);
    return true;
}

bool PlainBundle::PathExists(const std::string& path, int kind)
{
    std::string full;
    return BuildFullPath(path, full) && Disk()->PathExists(full, kind);
}

bool PlainBundle::GetDirectoryContents(std::vector<std::string>& out, const std::string& path, int kind,
    bool recursive)
{
    std::string full;
    return BuildFullPath(path, full) && Disk()->GetDirectoryContents(out, full, kind, recursive);
}

std::int64_t PlainBundle::GetFileSize(FileHandle* handle)
{
    // OpenFile returns the file system's handle unchanged, so the handle operations pass it
    // straight on without any path work.
    return Disk()->GetFileSize(handle);
}

std::int64_t PlainBundle::GetFileSizeByName(const std::string& path)
{
    std::string full;
    // A refused path reports 0, the same result as an empty file.
    return BuildFullPath(path, full) ? Disk()->GetFileSizeByName(full) : 0;
}

FileHandle* PlainBundle::OpenFile(const std::string& path, int flags)
{
    std::string full;
    // A refused path gives null, as a failed open does.
    return BuildFullPath(path, full) ? Disk()->OpenFile(full, flags) : nullptr;
}

void PlainBundle::CloseFile(FileHandle* handle)
{
    Disk()->CloseFile(handle);
}

std::int64_t PlainBundle::SeekFile(FileHandle* handle, std::int64_t offset, int origin)
{
    return Disk()->SeekFile(handle, offset, origin);
}

bool PlainBundle::SetEndOfFile(FileHandle* handle)
{
    return Disk()->SetEndOfFile(handle);
}

int PlainBundle::ReadFile(FileHandle* handle, void* buffer, int count)
{
    return Disk()->ReadFile(handle, buffer, count);
}

int PlainBundle::WriteFile(FileHandle* handle, const void* buffer, int count)
{
    return Disk()->WriteFile(handle, buffer, count);
}

bool PlainBundle::CreateDirectory(const std::string& path, bool recursive)
{
    std::string full;
    return BuildFullPath(path, full) && Disk()->CreateDirectory(full, recursive);
}

bool PlainBundle::RemoveDirectory(const std::string& path, bool recursive)
{
    std::string full;
    return BuildFullPath(path, full) && Disk()->RemoveDirectory(full, recursive);
}

bool PlainBundle::DeleteFile(const std::string& path)
{
    std::string full;
    return BuildFullPath(path, full) && Disk()->DeleteFile(full);
}

} // namespace Zobrel
