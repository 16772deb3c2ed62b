#pragma once

#include "Common/Storage/FileHandle.h"
#include "Common/Storage/FileHandleRegistry.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/FileSystemError.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Zobrel {

enum ReplaceFileResult : int {
    REPLACE_DONE = 0,
    REPLACE_NOT_CREATED = 1, // the file beside the old one could not be opened
    REPLACE_NOT_WRITTEN = 2, // writing, syncing or renaming it failed
};

// The engine's only access to the disk. Recoverable failures leave a
// FileSystemError code as the last error (one per file system, the last
// writer wins) and answer false, -1 or null. Handle operations refuse, as a
// fatal error, a handle this file system did not open.
class FileSystem {
public:
    // Installed by the application; this platform never calls it.
    using Callback = bool (*)(int code, const char* path, void* user);

    // The platform's file system, once the program's start-up has installed
    // it (InstalledService<FileSystem>::Install).
    static FileSystem* GetInstance();

    virtual int GetLastError() { return lastError_; }
    // Fatal for a code without a text. An unknown system error is followed by
    // the system's own text in parentheses.
    virtual std::string GetErrorText();
    virtual int GetMediaError() { return 0; }
    virtual bool PathExists(const std::string& path, int kind) = 0;
    // Names relative to `path`; false with FS_NOT_FOUND when it is no folder.
    virtual bool GetDirectoryContents(std::vector<std::string>& out, const std::string& path, int kind, bool recursive);
    virtual std::int64_t GetFileSize(FileHandle* handle) = 0;
    virtual std::int64_t GetFileSizeByName(const std::string& path) = 0;
    virtual FileHandle* OpenFile(const std::string& path, int flags) = 0;
    virtual void CloseFile(FileHandle* handle) = 0;
    // Seeking past the end makes the file that long, filled with zero bytes.
    virtual std::int64_t SeekFile(FileHandle* handle, std::int64_t offset, int origin) = 0;
    virtual bool IsFileAtEof(FileHandle* handle);
    virtual bool SetEndOfFile(FileHandle* handle) = 0;
    virtual int ReadFile(FileHandle* handle, void* buffer, int count) = 0;
    virtual int WriteFile(FileHandle* handle, const void* buffer, int count) = 0;
    virtual bool CopyFile(const std::string& source, const std::string& destination, bool failIfExists) = 0;
    virtual bool Rename(const std::string& source, const std::string& destination) = 0;
    virtual bool CreateDirectory(const std::string& path, bool recursive) = 0;
    virtual bool RemoveDirectory(const std::string& path, bool recursive) = 0;
    virtual bool DeleteFile(const std::string& path) = 0;
    virtual std::string GetCurrentDirectory() = 0;
    virtual bool SetCurrentDirectory(const std::string& path) = 0;
    virtual std::string GetExecutableDirectory() = 0;
    virtual std::string GetUserDataDirectory() = 0;
    virtual void SetLastError(int code) { lastError_ = code; }
    virtual std::string GetSystemErrorText() { return std::string(); }
    virtual bool ListDirectory(std::vector<std::string>& out, const std::string& base, const std::string& relative,
        int kind, bool recursive) = 0;
    virtual ~FileSystem();
    // Makes what was written through the handle durable on the disk before
    // the caller goes on (saves that replace data rely on the order).
    virtual bool SyncFile(FileHandle* handle) = 0;

    // Writes `contents` beside `path`, into a file created afresh under a
    // name of this save's own, makes them durable and renames them over
    // `path`, so a save cut short leaves the old file whole, a link or file
    // that someone put beside is never written through, and saves of one file
    // by several processes do not meet. What saves by processes that have
    // ended left beside `path` is removed first. On failure the file beside
    // is removed again and the last error keeps the cause.
    ReplaceFileResult ReplaceFile(
        const std::string& path, std::initializer_list<std::string_view> contents, int openFlags = 0);
    // The same, with the contents written by `write` through this file system
    // to the handle it is given; false from `write` fails the save.
    using ContentWriter = std::function<bool(FileHandle* handle)>;
    ReplaceFileResult ReplaceFile(const std::string& path, const ContentWriter& write, int openFlags = 0);
    // The files beside are named `path` + REPLACING_SUFFIX + "." and a tail
    // that the platform makes unique.
    static constexpr const char* REPLACING_SUFFIX = ".saving";

    void SetCallback(Callback callback, void* user);
    // Closes every handle still open; returns how many there were.
    int CloseAllFiles();

protected:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // A name beside `path` that no other save, in this process or another,
    // uses at the same time.
    virtual std::string NameReplacement(const std::string& path) = 0;
    // Removes the files beside `path` that saves of processes no longer
    // running left behind.
    virtual void RemoveAbandonedReplacements(const std::string& path) = 0;

    // Fatal unless the handle is open in this file system.
    void ValidateHandle(const FileHandle* handle, const char* file, int line, const char* message);

    std::recursive_mutex lock_;
    FileHandleRegistry openHandles_;
    Callback callback_ = nullptr;
    void* callbackUser_ = nullptr;
    std::atomic<int> lastError_ { FS_NO_ERROR };
};

} // namespace Zobrel
