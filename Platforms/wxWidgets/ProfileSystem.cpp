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

// The data length a well-formed header announces, when `bytes` hold at
// least that much data and its CRC-32 matches; -1 otherwise.
std::int64_t VerifiedLength(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < HEADER_SIZE)
        return -1;
    std::uint32_t length = ReadLittleEndian32(bytes.data() + 4);
    if (length > bytes.size() - HEADER_SIZE)
        return -1;
    if (Crc32(0, bytes.data() + HEADER_SIZE, length) != ReadLittleEndian32(bytes.data()))
        return -1;
    return length;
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
    FileSystem* disk = FileSystem::GetInstance();
    if (!disk->PathExists(path_, FIND_FILE))
        return SetLastError(PROFILE_NODATA);
    if (disk->GetFileSizeByName(path_) <= HEADER_SIZE)
        return SetLastError(PROFILE_CORRUPTED);
    std::vector<unsigned char> bytes;
    if (!ReadProfileFile(bytes))
        return SetLastError(PROFILE_NOACCESS);
    return SetLastError(VerifiedLength(bytes) >= 0 ? PROFILE_OK : PROFILE_CORRUPTED);
}

int ProfileSystem::Load(MemoryStream& stream)
{
    BuildPath();
    stream.Seek(0, 0);
    stream.SetSize(0);
    std::vector<unsigned char> bytes;
    if (!ReadProfileFile(bytes))
        return SetLastError(PROFILE_NODATA);
    std::int64_t length = VerifiedLength(bytes);
    // Loading is stricter than checking: the data must end the file.
    if (bytes.size() <= HEADER_SIZE || length < 0 || std::int64_t(bytes.size()) != length + HEADER_SIZE)
        return SetLastError(PROFILE_CORRUPTED);
    stream.Write(bytes.data() + HEADER_SIZE, static_cast<int>(length));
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
