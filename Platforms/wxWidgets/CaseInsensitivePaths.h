#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zobrel::Detail {

// Game content names its files as authored on a case-insensitive system
// ("Images/Logo.png" for images/logo.png, "Ärger.png" for ärger.png; see
// Common/Core/NameCase.h). This finds the spelling on disk:
// each component as given when that exists, else the first name of its
// folder that matches without regard to case. Folder listings are cached
// and read again when the folder's modification time moves; callers also
// forget a folder whenever they change it themselves.
class CaseInsensitivePaths {
public:
    // Components that match nothing are kept as given, so a path for a new
    // file reuses the existing spelling of every folder and of the file.
    std::string Resolve(const std::string& path);
    // Drops the cached listing of the folder holding `path`.
    void ForgetParentOf(const std::string& path);
    void ForgetAll();

private:
    // The first name of `folder` equal to `name` without regard to case.
    bool FindInFolder(const std::string& folder, const std::string& name, std::string& match);
    struct Listing {
        long long modifiedNs = -1;
        std::vector<std::string> names;
    };
    const Listing& CurrentListing(const std::string& folder);

    std::mutex mutex_;
    std::unordered_map<std::string, Listing> listings_;
};

} // namespace Zobrel::Detail
