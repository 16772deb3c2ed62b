/*
 * Merges the mounted bundles into one Bundle: lookups search bundles_ from the last mounted to the
 * first, while writes, directory changes and deletes go to the bundle that GetBundleForWriting
 * picks. OpenFile stamps each handle with the bundle that opened it, and every later handle call
 * goes to that owner. openFileCounts_ counts the open handles of each bundle, so Unmount and
 * UnmountAll refuse a bundle that still has any. Mounting also loads the bundle's texture atlas
 * table, which FindAtlasEntry searches in the same last-to-first order. systemLock_ is recursive,
 * so a locked call such as OpenFile can enter GetBundleForWriting, which locks it again.
 */
#include "Common/Storage/BundleSystem.h"

#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/FileSystem.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/PackedBundle.h"
#include "Common/Storage/PlainBundle.h"

#include <algorithm>
#include <iterator>

namespace Zobrel {

BundleSystem* BundleSystem::GetInstance()
{
    return SubSystemSingleton<BundleSystem>::Instance();
}

void BundleSystem::SetAtlasTableReader(AtlasTableReader reader)
{
    atlasTableReader_ = reader;
}

// The system itself has an empty root; only the mounted bundles have real roots.
BundleSystem::BundleSystem()
    : Bundle(std::string())
{
}

BundleSystem::~BundleSystem()
{
    std::lock_guard guard(systemLock_);
    // Clearing under systemLock_ keeps the bundles from being destroyed in the middle of another
    // locked call.
    bundles_.clear();
}

void BundleSystem::MountDirectory(const std::string& path)
{
    std::lock_guard guard(systemLock_);
    Mount(std::make_unique<PlainBundle>(GetNormalizedPath(path)));
}

bool BundleSystem::MountPackage(const std::string& path, int flags)
{
    std::lock_guard guard(systemLock_);
    std::unique_ptr<PackedBundle> bundle = PackedBundle::Open(GetNormalizedPath(path), flags);
    if (!bundle) {
        DebugPrintString(Sprintf("Packed bundle is corrupted and was not mounted: %s\n", path.c_str()));
        return false;
    }
    Mount(std::move(bundle));
    return true;
}

void BundleSystem::Mount(std::unique_ptr<Bundle> bundle)
{
    // Mount is called only by MountDirectory and MountPackage, with systemLock_ held. The new
    // bundle goes last, so it overrides every earlier one.
    LoadTextureAtlasInfo(*bundle);
    bundles_.push_back(std::move(bundle));
}

void BundleSystem::LoadTextureAtlasInfo(Bundle& bundle)
{
    // With no reader installed, the table is never parsed, and a bundle mounted before
    // SetAtlasTableReader keeps an empty atlas table.
    if (!atlasTableReader_ || !bundle.PathExists("TextureAtlasInfo", FIND_FILE_DIRECTORY))
        return;
    FileHandle* handle = bundle.OpenFile("TextureAtlasInfo", OPEN_READ);
    if (!handle)
        return;
    // The size is clamped to 0..INT32_MAX because MemoryStream and ReadFile take int sizes; a size
    // of -1 becomes 0, and nothing is read.
    std::int64_t size = std::clamp<std::int64_t>(bundle.GetFileSize(handle), 0, INT32_MAX);
    MemoryStream table(static_cast<int>(size), 0);
    int read = size > 0 ? bundle.ReadFile(handle, table.GetData(), static_cast<int>(size)) : 0;
    bundle.CloseFile(handle);
    // A short table is cut to what was read; the archive reader then
    // reports the damage.
    table.SetSize(std::max(read, 0));
    atlasTableReader_(table, bundle.GetAtlasTable());
}

bool BundleSystem::IsInUse(const Bundle* bundle) const
{
    // A bundle with no entry counts as not in use.
    auto found = openFileCounts_.find(bundle);
    return found != openFileCounts_.end() && found->second > 0;
}

bool BundleSystem::Unmount(const std::string& path)
{
    std::lock_guard guard(systemLock_);
    std::string root = GetNormalizedPath(path);
    // Both mount and unmount normalize the path, so it need not be spelled the way it was when
    // mounted.
    auto found = std::find_if(bundles_.begin(), bundles_.end(),
        [&root](const std::unique_ptr<Bundle>& bundle) { return bundle->GetRootPath() == root; });
    if (found == bundles_.end())
        return false;
    // Deleting it would leave its callers holding freed handles.
    if (IsInUse(found->get())) {
        FileSystem::GetInstance()->SetLastError(FS_BUNDLE_IN_USE);
        return false;
    }
    // Its count entry, absent or at most zero here, is dropped along with it.
    openFileCounts_.erase(found->get());
    bundles_.erase(found);
    return true;
}

bool BundleSystem::UnmountAll()
{
    std::lock_guard guard(systemLock_);
    bool all = true;
    // Bundles still in use stay mounted, in their order, while the rest are removed; one bundle
    // left behind makes the result false.
    for (auto it = bundles_.begin(); it != bundles_.end();) {
        if (IsInUse(it->get())) {
            all = false;
            ++it;
            continue;
        }
        openFileCounts_.erase(it->get());
        it = bundles_.erase(it);
    }
    if (!all)
        FileSystem::GetInstance()->SetLastError(FS_BUNDLE_IN_USE);
    return all;
}

Bundle* BundleSystem::GetBundleForWriting()
{
    std::lock_guard guard(systemLock_);
    if (bundles_.empty())
        return nullptr;
    // With no writing path set, the last mounted bundle is used. With a path set that is not
    // mounted, there is none.
    if (writingPath_.empty())
        return bundles_.back().get();
    std::string root = GetNormalizedPath(writingPath_);
    for (const auto& bundle : bundles_)
        if (bundle->GetRootPath() == root)
            return bundle.get();
    return nullptr;
}

bool BundleSystem::PathExists(const std::string& path, int kind)
{
    std::lock_guard guard(systemLock_);
    for (auto it = bundles_.rbegin(); it != bundles_.rend(); ++it)
        if ((*it)->PathExists(path, kind))
            return true;
    return false;
}

Bundle* BundleSystem::FindBundleWithFile(const std::string& path)
{
    // No lock is taken here; both callers already hold systemLock_.
    for (auto it = bundles_.rbegin(); it != bundles_.rend(); ++it)
        if ((*it)->PathExists(path, FIND_FILE))
            return it->get();
    return nullptr;
}

bool BundleSystem::GetDirectoryContents(std::vector<std::string>& out, const std::string& path, int kind,
    bool recursive)
{
    std::lock_guard guard(systemLock_);
    out.clear();
    for (const auto& bundle : bundles_) {
        std::vector<std::string> names;
        // One failing bundle fails the whole call, and out keeps the names merged so far.
        if (!bundle->GetDirectoryContents(names, path, kind, recursive))
            return false;
        std::sort(names.begin(), names.end());
        std::vector<std::string> merged;
        // Example: out {a, b} and a listing {c, b} sort and merge to {a, b, c}. unique removes the
        // repeats that set_union keeps when one listing holds a name twice.
        std::set_union(names.begin(), names.end(), out.begin(), out.end(), std::back_inserter(merged));
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        out.swap(merged);
    }
    return true;
}

std::int64_t BundleSystem::GetFileSize(FileHandle* handle)
{
    std::lock_guard guard(systemLock_);
    // OwnerOf reads handle->owner, which only this system's OpenFile sets, so the handle must come
    // from there.
    return OwnerOf(handle)->GetFileSize(handle);
}

std::int64_t BundleSystem::GetFileSizeByName(const std::string& path)
{
    std::lock_guard guard(systemLock_);
    Bundle* bundle = FindBundleWithFile(path);
    // -1 when no mounted bundle has the file.
    return bundle ? bundle->GetFileSizeByName(path) : -1;
}

FileHandle* BundleSystem::OpenFile(const std::string& path, int flags)
{
    std::lock_guard guard(systemLock_);
    bool writing = OpensForWriting(flags);
    // Flags that OpensForWriting accepts send the open to the bundle for writing, even when
    // another bundle has the file.
    Bundle* bundle = writing ? GetBundleForWriting() : FindBundleWithFile(path);
    if (!bundle) {
        // Gives the caller's error message a cause.
        FileSystem::GetInstance()->SetLastError(writing ? FS_BUNDLE_NOT_LOADED : FS_NOT_FOUND);
        return nullptr;
    }
    // Only the last bundle that has the file is asked: an earlier copy is
    // overridden even when this one cannot be opened.
    FileHandle* handle = bundle->OpenFile(path, flags);
    if (handle) {
        // owner lets every later handle call and CloseFile reach this bundle without searching
        // again.
        handle->owner = bundle;
        // operator[] creates a missing entry at 0 before the increment.
        ++openFileCounts_[bundle];
    }
    return handle;
}

void BundleSystem::CloseFile(FileHandle* handle)
{
    std::lock_guard guard(systemLock_);
    Bundle* owner = OwnerOf(handle);
    owner->CloseFile(handle);
    auto found = openFileCounts_.find(owner);
    // The entry is dropped once the count reaches zero, so IsInUse then finds no entry.
    if (found != openFileCounts_.end() && --found->second <= 0)
        openFileCounts_.erase(found);
}

std::int64_t BundleSystem::SeekFile(FileHandle* handle, std::int64_t offset, int origin)
{
    std::lock_guard guard(systemLock_);
    return OwnerOf(handle)->SeekFile(handle, offset, origin);
}

bool BundleSystem::SetEndOfFile(FileHandle* handle)
{
    std::lock_guard guard(systemLock_);
    return OwnerOf(handle)->SetEndOfFile(handle);
}

int BundleSystem::ReadFile(FileHandle* handle, void* buffer, int count)
{
    std::lock_guard guard(systemLock_);
    return OwnerOf(handle)->ReadFile(handle, buffer, count);
}

int BundleSystem::WriteFile(FileHandle* handle, const void* buffer, int count)
{
    std::lock_guard guard(systemLock_);
    return OwnerOf(handle)->WriteFile(handle, buffer, count);
}

bool BundleSystem::CreateDirectory(const std::string& path, bool recursive)
{
    std::lock_guard guard(systemLock_);
    Bundle* bundle = GetBundleForWriting();
    // False when there is no bundle for writing.
    return bundle && bundle->CreateDirectory(path, recursive);
}

bool BundleSystem::RemoveDirectory(const std::string& path, bool recursive)
{
    std::lock_guard guard(systemLock_);
    Bundle* bundle = GetBundleForWriting();
    return bundle && bundle->RemoveDirectory(path, recursive);
}

bool BundleSystem::DeleteFile(const std::string& path)
{
    std::lock_guard guard(systemLock_);
    Bundle* bundle = GetBundleForWriting();
    return bundle && bundle->DeleteFile(path);
}

TextureAtlasEntry BundleSystem::FindAtlasEntry(const std::string& imageName) const
{
    // Lookups use the lower-cased name, so a table entry stored with capitals never matches.
    std::string key = LowerCase(imageName);
    for (auto it = bundles_.rbegin(); it != bundles_.rend(); ++it) {
        const AtlasTable& table = (*it)->GetAtlasTable();
        auto found = table.find(key);
        if (found != table.end())
            return found->second;
    }
    // For "Ui/Logo.png" with no entry, the result is built from "ui/logo".
    return TextureAtlasEntry(ExtractPathWithoutExtension(key));
}

} // namespace Zobrel
