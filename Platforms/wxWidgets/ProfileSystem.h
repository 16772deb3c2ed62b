#pragma once

#include "Common/Storage/FileSystem.h"
#include "Common/Storage/ProfileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zobrel::wxWidgets {

// Profiles in the user's XDG data folder (or, when scripts choose, the
// user's configuration folder), below "CompanyName/ProductName". A save
// never destroys the last good one: the new file is written beside it,
// made durable, and then renamed over it.
class ProfileSystem : public Zobrel::ProfileSystem {
public:
    ProfileSystem();

    std::string GetProfilePath() override;
    int CheckData() override;
    int CheckFreeSpace() override { return PROFILE_OK; }
    bool DeleteProfile() override;
    int Load(MemoryStream& stream) override;
    int Save(MemoryStream& stream) override;
    bool GetUseGlobalDirectory() override { return useGlobalFolder_; }
    void SetUseGlobalDirectory(bool useGlobal) override { useGlobalFolder_ = useGlobal; }

private:
    void BuildPath();
    // The whole file, or false when it cannot be opened.
    bool ReadProfileFile(std::vector<unsigned char>& bytes);

    std::string globalFolder_;
    std::string userFolder_;
    std::string path_;
    bool useGlobalFolder_ = true;
};

} // namespace Zobrel::wxWidgets
