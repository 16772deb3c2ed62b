#pragma once

#include "Common/Storage/FileSystem.h"
#include "Platforms/wxWidgets/CaseInsensitivePaths.h"

namespace Zobrel::wxWidgets {

// The file system on POSIX file calls. Paths reach the system as the byte
// strings they are; each component resolves case-insensitively when its
// exact spelling does not exist. Sizes and offsets are 64-bit throughout.
class FileSystem : public Zobrel::FileSystem {
public:
    FileSystem() = default;
    ~FileSystem() override;

    bool PathExists(const std::string& path, int kind) override;
    std::int64_t GetFileSize(FileHandle* handle) override;
    std::int64_t GetFileSizeByName(const std::string& path) override;
    FileHandle* OpenFile(const std::string& path, int flags) override;
    void CloseFile(FileHandle* handle) override;
    std::int64_t SeekFile(FileHandle* handle, std::int64_t offset, int origin) override;
    bool SetEndOfFile(FileHandle* handle) override;
    int ReadFile(FileHandle* handle, void* buffer, int count) override;
    int WriteFile(FileHandle* handle, const void* buffer, int count) override;
    bool CopyFile(const std::string& source, const std::string& destination, bool failIfExists) override;
    bool Rename(const std::string& source, const std::string& destination) override;
    bool CreateDirectory(const std::string& path, bool recursive) override;
    bool RemoveDirectory(const std::string& path, bool recursive) override;
    bool DeleteFile(const std::string& path) override;
    std::string GetCurrentDirectory() override;
    bool SetCurrentDirectory(const std::string& path) override;
    std::string GetExecutableDirectory() override;
    std::string GetUserDataDirectory() override;
    void SetLastError(int code) override;
    std::string GetSystemErrorText() override;
    bool ListDirectory(std::vector<std::string>& out, const std::string& base, const std::string& relative, int kind,
        bool recursive) override;
    bool SyncFile(FileHandle* handle) override;

    virtual std::string MakeAbsolutePath(const std::string& path);

protected:
    // `path`.saving.<process id>.<random hex>
    std::string NameReplacement(const std::string& path) override;
    void RemoveAbandonedReplacements(const std::string& path) override;

private:
    // Stores errno as the saved error and sets the matching last error.
    int MapSystemError();
    int MapSystemError(int errorNumber);
    // After an open that failed: the system's error, or access denied for a
    // file that is no regular file.
    void RecordOpenFailure();
    bool WriteZeros(FileHandle* handle, std::int64_t count);
    bool CopyContents(int from, int to);
    bool RemoveTree(const std::string& path);

    Detail::CaseInsensitivePaths paths_;
    int savedErrno_ = 0;
};

} // namespace Zobrel::wxWidgets
