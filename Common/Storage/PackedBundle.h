#pragma once

#include "Common/Storage/Bundle.h"
#include "Common/Storage/PackedBundleDirectory.h"

#include <memory>

namespace Zobrel {

// Many files in one bundle file ("Contents.dat", "Patch.dat"): a header, the
// files' data, and a directory at the offset the header names. Opened with
// write flags it takes new or rewritten files, one at a time, each into
// fresh space at the end of the bundle file; the new directory follows them
// and the header is written last, so the bundle on disk stays readable as
// it was until the new directory is complete. When the bytes left behind
// outweigh the live ones, closing rewrites the bundle whole instead.
class PackedBundle : public Bundle {
public:
    // Opens or (with OPEN_CREATE_NEW or OPEN_CREATE_ALWAYS) creates the
    // bundle file. A file that cannot be opened or is no bundle is fatal; a
    // directory that does not fit the file, names file data past its end or
    // is out of name order gives null, with the file system's last error
    // FS_BUNDLE_CORRUPTED.
    static std::unique_ptr<PackedBundle> Open(const std::string& path, int flags);
    ~PackedBundle() override;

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

private:
    PackedBundle(std::string path, int flags);

    bool Load();
    bool ReadDirectory();
    void WriteDirectory();
    bool NeedsCompaction() const;
    // Writes the live files and the directory into a new bundle beside this
    // one and renames it over it; false, leaving the old bundle, on failure.
    bool Compact();
    bool CopyData(FileHandle* target, const PackedBundleEntry& entry);
    bool IsWritable() const { return OpensForWriting(flags_); }
    FileHandle* OpenForWriting(const std::string& name, int flags);
    FileHandle* OpenForReading(const std::string& name, int flags);
    FileHandle* NewHandle(const PackedBundleEntry& entry, std::int64_t size, int flags);
    bool HasWriter() const;
    void ValidateHandle(const FileHandle* handle, const char* file, int line, const char* message);
    // Appends `count` bytes of the bundle file at `offset`; false when the
    // file ends first.
    bool ReadBytes(std::int64_t offset, std::int64_t count, std::vector<unsigned char>& bytes);

    PackedBundleHeader header_;
    PackedBundleDirectory directory_;
    FileHandle* file_ = nullptr;
    int flags_;
    // The directory on disk no longer matches the one in memory.
    bool changed_ = false;
};

} // namespace Zobrel
