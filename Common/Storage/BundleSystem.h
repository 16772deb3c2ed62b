#pragma once

#include "Common/Storage/Bundle.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zobrel {

class Stream;

// The one door to the game's content: the mounted bundles seen as one. A
// path is looked up from the last mounted bundle to the first, so later
// bundles override earlier ones; writes go to the bundle for writing.
class BundleSystem : public Bundle {
public:
    // Reads a bundle's "TextureAtlasInfo" table (a binary archive) into its
    // atlas table. Installed at start-up by code that has the archives.
    using AtlasTableReader = void (*)(Stream& table, AtlasTable& out);

    static BundleSystem* GetInstance();
    static void SetAtlasTableReader(AtlasTableReader reader);

    BundleSystem();
    ~BundleSystem() override;

    bool PathExists(const std::string& path, int kind) override;
    // The sorted union of every bundle's listing; false when any bundle
    // cannot list the path.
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

    void MountDirectory(const std::string& path);
    // False, mounting nothing, when the bundle's directory is damaged (the
    // file system's last error is then FS_BUNDLE_CORRUPTED).
    bool MountPackage(const std::string& path, int flags);
    // True when a bundle was unmounted. Refused, with the file system's
    // last error FS_BUNDLE_IN_USE, while files opened through the bundle
    // are still open.
    bool Unmount(const std::string& path);
    bool UnmountAll();

    std::string GetBundlePathForWriting() const { return writingPath_; }
    // Kept exactly as given; compared normalized.
    void SetBundlePathForWriting(const std::string& path) { writingPath_ = path; }
    Bundle* GetBundleForWriting();

    // The placement of an image: the last mounted bundle whose atlas table
    // lists the lower-cased name, else the whole texture of that name
    // without its extension.
    TextureAtlasEntry FindAtlasEntry(const std::string& imageName) const;

private:
    void Mount(std::unique_ptr<Bundle> bundle);
    void LoadTextureAtlasInfo(Bundle& bundle);
    Bundle* FindBundleWithFile(const std::string& path);
    Bundle* OwnerOf(const FileHandle* handle) const { return handle->owner; }
    bool IsInUse(const Bundle* bundle) const;

    std::vector<std::unique_ptr<Bundle>> bundles_;
    std::string writingPath_;
    // Files opened through this system and not yet closed, per bundle.
    std::map<const Bundle*, int> openFileCounts_;
    std::recursive_mutex systemLock_;

    static inline AtlasTableReader atlasTableReader_ = nullptr;
};

} // namespace Zobrel
