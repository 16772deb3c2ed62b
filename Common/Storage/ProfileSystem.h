#pragma once

#include <string>
#include <utility>

namespace Zobrel {

class MemoryStream;

enum ProfileStatus : int {
    PROFILE_OK = 0,
    PROFILE_NODATA = 1, // there is no profile file
    PROFILE_CORRUPTED = 2, // too short, a length that does not fit, or a wrong CRC-32
    PROFILE_NOINODES = 3,
    PROFILE_NOBLOCKS = 4,
    PROFILE_NOACCESS = 5, // the file cannot be opened or written
    PROFILE_FATALERROR = 6,
    PROFILE_UNKNOWN = 7,
};

// Keeps the game's saved state, one profile file per product version, out of
// the game's bundles. A profile file is the CRC-32 of the data, the data's
// length (both 32-bit little-endian) and the data.
class ProfileSystem {
public:
    // The platform's profile system, once the program's start-up has
    // installed it (InstalledService<ProfileSystem>::Install).
    static ProfileSystem* GetInstance();

    virtual std::string GetProfilePath() { return std::string(); }
    virtual int CheckData() = 0;
    virtual int CheckFreeSpace() = 0;
    virtual bool DeleteProfile() = 0;
    virtual int Load(MemoryStream& stream) = 0;
    virtual int Save(MemoryStream& stream) = 0;
    virtual bool GetUseGlobalDirectory() = 0;
    virtual void SetUseGlobalDirectory(bool useGlobal) = 0;
    virtual ~ProfileSystem() = default;

    int GetLastError() const { return lastStatus_; }
    // Why the last check or load failed, for the player's eyes; empty when it
    // did not or no reason is known.
    const std::string& GetLastReason() const { return lastReason_; }
    int SetLastError(int status, std::string reason = std::string())
    {
        lastReason_ = std::move(reason);
        return lastStatus_ = status;
    }
    // Records the largest profile size seen.
    void SetProfileSize(int size);
    int GetProfileSize() const { return profileSize_; }

protected:
    ProfileSystem() = default;

private:
    int lastStatus_ = PROFILE_OK;
    std::string lastReason_;
    int profileSize_ = 131072;
};

} // namespace Zobrel
