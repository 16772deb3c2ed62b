// Checks and loads the input as a profile file: any content must give a
// status, and only a well-formed one may load.
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"
#include "Platforms/wxWidgets/ProfileSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace Zobrel;

namespace {

// Starts the services once per process, because the fuzzer calls LLVMFuzzerTestOneInput for every
// input while the singletons can be created only once.
void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // XDG_DATA_HOME is set before any service starts and is named with this process's id, so
    // fuzzer processes running side by side each get their own folder.
    std::string home = "/tmp/vandril-fuzz-profile-" + std::to_string(getpid());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<VarManager>::Create();
    SubSystemSingleton<ProfileSystem, wxWidgets::ProfileSystem>::Create();
    MemoryStream seed("x", 1, 0);
    ProfileSystem::GetInstance()->Save(seed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    ProfileSystem* profiles = ProfileSystem::GetInstance();
    // The input's bytes replace the profile file directly rather than going through Save, so
    // CheckData and Load meet arbitrary content; if the file cannot be opened, the previous input
    // stays in place.
    std::string path = profiles->GetProfilePath();
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    // Its status is ignored; only that it returns matters here.
    profiles->CheckData();
    MemoryStream stream;
    // A load that reports PROFILE_OK must give exactly 8 bytes fewer than the file held (a 20-byte
    // file gives 12), otherwise the abort becomes the fuzzer's finding.
    if (profiles->Load(stream) == PROFILE_OK && stream.GetSize() + 8 != static_cast<int>(size))
        std::abort();
    return 0;
}
