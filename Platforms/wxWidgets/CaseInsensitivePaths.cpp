/*
 * Resolves a path one component at a time. A path that exists is returned unchanged. Otherwise
 * each component is used as given when it exists, else it is replaced by a case-insensitive match
 * from the listing of the folder resolved so far. Listings are cached per folder key ("." for the
 * empty, relative folder) and stamped with the folder's modification time in nanoseconds. The
 * mutex guards the cache in lookups and in both forget methods.
 */
#include "Platforms/wxWidgets/CaseInsensitivePaths.h"

#include "Common/Core/NameCase.h"
#include "Common/Core/Strings.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace Zobrel::Detail {

namespace {

bool Exists(const std::string& path)
{
    struct stat status;
    // `lstat` does not follow links, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &status) == 0;
}

std::string FolderKey(const std::string& folder)
{
    return folder.empty() ? std::string(".") : folder;
}

std::vector<std::string> ReadFolder(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(FolderKey(folder).c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(std::move(name));
        }
        ::closedir(dir);
    }
    // Sorting fixes which of several case-variants counts as the first match, since `readdir`
    // order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace

std::string CaseInsensitivePaths::Resolve(const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;

    // Empty parts are skipped below, so an absolute path's root slash is put back here.
    std::string resolved = path[0] == '/' ? "/" : "";
    std::vector<std::string> parts = SplitString(path, '/');
    bool matching = true;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        std::string exact = Join(resolved, part);
        std::string match;
        // "." and ".." are never looked up by case, and no lookup is made once a component was
        // missing. For example, "Images/Logo.png" with a folder "images" resolves to "images",
        // then looks up "Logo.png" in that folder's listing.
        if (matching && part != "." && part != ".." && !Exists(exact) && FindInFolder(resolved, part, match)) {
            resolved = Join(resolved, match);
            continue;
        }
        // Below a component that does not exist nothing can match.
        matching = matching && Exists(exact);
        resolved = exact;
    }
    // A trailing slash of the input is kept.
    if (path.back() == '/' && !resolved.empty() && resolved.back() != '/')
        resolved += '/';
    return resolved;
}

bool CaseInsensitivePaths::FindInFolder(const std::string& folder, const std::string& name, std::string& match)
{
    std::lock_guard lock(mutex_);
    for (const std::string& candidate : CurrentListing(folder).names) {
        if (NamesEqualIgnoringCase(candidate, name)) {
            match = candidate;
            return true;
        }
    }
    return false;
}

const CaseInsensitivePaths::Listing& CaseInsensitivePaths::CurrentListing(const std::string& folder)
{
    std::string key = FolderKey(folder);
    struct stat status;
    long long modifiedNs = ::stat(key.c_str(), &status) == 0
        ? static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec
        : -1;
    Listing& listing = listings_[key];
    // A failed `stat` (-1) always rereads, so a missing folder yields a fresh, usually empty,
    // listing each time. For example, 5 s plus 3 ns gives 5000000003.
    if (listing.modifiedNs != modifiedNs || modifiedNs == -1) {
        listing.names = ReadFolder(folder);
        listing.modifiedNs = modifiedNs;
    }
    return listing;
}

void CaseInsensitivePaths::ForgetParentOf(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    // For example, "/a/b/" trims to "/a/b" and gives "/a"; "/a" gives "/"; "a" gives "", keyed as
    // ".".
    std::string folder = slash == std::string::npos ? std::string() : trimmed.substr(0, slash == 0 ? 1 : slash);
    std::lock_guard lock(mutex_);
    listings_.erase(FolderKey(folder));
}

void CaseInsensitivePaths::ForgetAll()
{
    std::lock_guard lock(mutex_);
    listings_.clear();
}

} // namespace Zobrel::Detail
