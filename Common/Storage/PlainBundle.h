#pragma once

#include "Common/Storage/Bundle.h"

namespace Zobrel {

// A folder on disk: every operation is the file system's on the root path
// joined with the relative path. Paths that climb out of the root are
// refused.
class PlainBundle : public Bundle {
public:
    explicit PlainBundle(std::string rootPath);

    bool PathExists(const std::string& path, int kind) override;
    bool GetDirectoryContents(std::vector<std::string>& out, const std::string& path, int kind,
        bool recursive) override;
    std::int64_t GetFileSize(FileHandle* handle) override;
    std::int64_t GetFileSizeByName(const std::string& path) override;
    FileHandle* OpenFile(const std::string& path, int flags) override;
    void CloseFile(FileHandle* handle) override;
    std::int64_t SeekFile(FileHandle* handle, std::int64_t offset, int origin) override;
    bool SetEndOfFile(FileHandle* handle) override;
    int ReadFile(FileHandle* handle, void* buffer, int count) override;
    int WriteFile(FileHandle* handle, const void* buffer, int count) override;
    bool CreateDirectory(const std::string& path, bool recursive) override;
    bool RemoveDirectory(const std::string& path, bool recursive) override;
    bool DeleteFile(const std::string& path) override;

    // False when the relative path would leave the root.
    bool BuildFullPath(const std::string& relative, std::string& full) const;
};

} // namespace Zobrel
