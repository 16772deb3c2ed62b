#pragma once

#include "Common/Storage/FileHandle.h"
#include "Common/Storage/FileHandleRegistry.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/TextureAtlasEntry.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Zobrel {

// A mounted container of files addressed by paths relative to its root.
// Failures answer null, false or -1; misuse of a handle is fatal.
class Bundle {
public:
    using AtlasTable = std::map<std::string, TextureAtlasEntry>;

    virtual ~Bundle();

    virtual bool PathExists(const std::string& path, int kind) = 0;
    virtual bool GetDirectoryContents(std::vector<std::string>& out, const std::string& path, int kind,
        bool recursive) = 0;
    virtual std::int64_t GetFileSize(FileHandle* handle) = 0;
    virtual std::int64_t GetFileSizeByName(const std::string& path) = 0;
    virtual FileHandle* OpenFile(const std::string& path, int flags) = 0;
    virtual void CloseFile(FileHandle* handle) = 0;
    // origin 0 from the start, 1 from the position, 2 from the end.
    virtual std::int64_t SeekFile(FileHandle* handle, std::int64_t offset, int origin) = 0;
    virtual bool IsFileAtEof(FileHandle* handle);
    virtual bool SetEndOfFile(FileHandle* handle) = 0;
    virtual int ReadFile(FileHandle* handle, void* buffer, int count) = 0;
    virtual int WriteFile(FileHandle* handle, const void* buffer, int count) = 0;
    virtual bool CreateDirectory(const std::string& path, bool recursive) = 0;
    virtual bool RemoveDirectory(const std::string& path, bool recursive) = 0;
    virtual bool DeleteFile(const std::string& path) = 0;
    // Copies a file of the platform file system into this bundle.
    virtual bool ImportFile(const std::string& nativePath, const std::string& bundlePath);

    // Closes every file still open in this bundle; returns how many.
    int CloseAllFiles();

    std::string GetRootPath() const { return rootPath_; }
    AtlasTable& GetAtlasTable() { return atlasTable_; }
    const AtlasTable& GetAtlasTable() const { return atlasTable_; }

protected:
    explicit Bundle(std::string rootPath);
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    AtlasTable atlasTable_;
    FileHandleRegistry openFiles_;
    std::recursive_mutex lock_;
    std::string rootPath_;
};

} // namespace Zobrel
