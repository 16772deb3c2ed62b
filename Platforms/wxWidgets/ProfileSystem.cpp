#include "Platforms/wxWidgets/ProfileSystem.h"

#include "Common/Core/Crc32.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Storage/FileSystem.h"
#include "Common/Storage/LittleEndian.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/wxWidgets/XdgFolders.h"

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

constexpr int HEADER_SIZE = 8;

// What is wrong with the bytes of a profile file; nullptr when its header
// announces data that the file holds and whose CRC-32 matches. `exact`: the
// data must also end the file.
const char* DamageOf(const std::vector<unsigned char>& bytes, bool exact)
{
    if (bytes.empty())
        return "the file is empty";
    if (bytes.size() <= HEADER_SIZE)
        return "the file is cut short";
    const std::uint32_t length = ReadLittleEndian32(bytes.data() + 4);
    if (length > bytes.size() - HEADER_SIZE)
        return "the file is cut short";
    if (Crc32(0, bytes.data() + HEADER_SIZE, length) != ReadLittleEndian32(bytes.data()))
        return "the checksum does not match the data";
    if (exact && bytes.size() != length + HEADER_SIZE)
        return "the file holds more than its data";
    return nullptr;
}

// A renamed file is only durable once its folder's entry is.
void SyncFolderOf(const std::string& path)
{
    std::string folder = ExtractBranch(path);
    int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

ProfileSystem::ProfileSystem()
    : globalFolder_(GetNormalizedPath(UserDataFolder() + "/")), userFolder_(GetNormalizedPath(UserConfigFolder()))
{
}

void ProfileSystem::BuildPath()
{
    VarManager* vars = VarManager::GetInstance();
    // The global folder keeps its trailing separator; the path that scripts
    // see and show has one between each pair of names.
    std::string folder = useGlobalFolder_ ? globalFolder_ : userFolder_;
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    path_ = Sprintf("%s/%s/%s/Profile_%s.dat", folder.c_str(), vars->GetAsString("CompanyName").c_str(),
        vars->GetAsString("ProductName").c_str(), vars->GetAsString("ProductVersion").c_str());
}

std::string ProfileSystem::GetProfilePath()
{
    BuildPath();
    return path_;
}

bool ProfileSystem::DeleteProfile()
{
    return FileSystem::GetInstance()->DeleteFile(path_);
}

bool ProfileSystem::ReadProfileFile(std::vector<unsigned char>& bytes)
{
    FileSystem* disk = FileSystem::GetInstance();
    FileHandle* handle = disk->OpenFile(path_, OPEN_READ);
    if (!handle)
        return false;
    std::int64_t size = disk->GetFileSize(handle);
    SetProfileSize(static_cast<int>(std::min<std::int64_t>(size, INT_MAX)));
    // Nothing larger can hold a valid profile; reading it would only cost.
    bytes.resize(static_cast<size_t>(std::min<std::int64_t>(size, std::int64_t(UINT32_MAX) + HEADER_SIZE + 1)));
    int got = bytes.empty() ? 0 : disk->ReadFile(handle, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX)));
    disk->CloseFile(handle);
    bytes.resize(static_cast<size_t>(std::max(got, 0)));
    return true;
}

int ProfileSystem::CheckData()
{
    BuildPath();
    if (!FileSystem::GetInstance()->PathExists(path_, FIND_FILE))
        return SetLastError(PROFILE_NODATA);
    std::vector<unsigned char> bytes;
    if (!ReadProfileFile(bytes))
        return SetLastError(PROFILE_NOACCESS, "the file cannot be read: " + FileSystem::GetInstance()->GetErrorText());
    const char* damage = DamageOf(bytes, false);
    return damage ? SetLastError(PROFILE_CORRUPTED, damage) : SetLastError(PROFILE_OK);
}

int ProfileSystem::Load(MemoryStream& stream)
{
    BuildPath();
    stream.Seek(0, 0);
    stream.SetSize(0);
    std::vector<unsigned char> bytes;
    if (!ReadProfileFile(bytes))
        return SetLastError(PROFILE_NODATA);
    // Loading is stricter than checking: the data must end the file.
    if (const char* damage = DamageOf(bytes, true))
        return SetLastError(PROFILE_CORRUPTED, damage);
    stream.Write(bytes.data() + HEADER_SIZE, static_cast<int>(bytes.size() - HEADER_SIZE));
    stream.Seek(0, 0);
    return SetLastError(PROFILE_OK);
}

int ProfileSystem::Save(MemoryStream& stream)
{
    if (stream.GetSize() < 1)
        PanicError(__FILE__, __LINE__, "Zobrel::wxWidgets::ProfileSystem.Save(): nothing to save");
    const int size = stream.GetSize();
    SetProfileSize(size + HEADER_SIZE);
    BuildPath();
    char header[HEADER_SIZE];
    WriteLittleEndian32(header, Crc32(0, stream.GetData(), static_cast<unsigned>(size)));
    WriteLittleEndian32(header + 4, static_cast<std::uint32_t>(size));
    // The last good profile stays in place until the new one is complete on
    // disk; a rename then swaps them in one step.
    if (FileSystem::GetInstance()->ReplaceFile(path_,
            { { header, HEADER_SIZE }, { stream.GetData(), static_cast<size_t>(size) } }, OPEN_CREATE_PARENTS)
        != REPLACE_DONE)
        return SetLastError(PROFILE_NOACCESS);
    SyncFolderOf(path_);
    return SetLastError(PROFILE_OK);
}

} // namespace Zobrel::wxWidgets
