// Mounts the input as a packed bundle and reads every file it lists. A
// damaged bundle must be refused or read within its bounds, never crash.
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/BundleSystem.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zobrel;

namespace {

std::string BundlePath()
{
    static std::string path = "/tmp/vandril-fuzz-bundle-" + std::to_string(getpid()) + ".dat";
    return path;
}

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<BundleSystem>::Create();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    if (FILE* out = std::fopen(BundlePath().c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    // Headers that are not a bundle's end the program by design; only
    // inputs past the header check are of interest.
    if (size < 24 || data[0] != 0xCE || data[1] != 0xDE || data[2] != 0xED || data[3] != 0xEC)
        return 0;
    BundleSystem* bundles = BundleSystem::GetInstance();
    if (!bundles->MountPackage(BundlePath(), OPEN_READ))
        return 0;
    std::vector<std::string> names;
    bundles->GetDirectoryContents(names, "", FIND_FILE_DIRECTORY, true);
    std::vector<char> buffer(4096);
    for (const std::string& name : names) {
        bundles->PathExists(name, FIND_DIRECTORY);
        FileHandle* handle = bundles->OpenFile(name, OPEN_READ);
        if (!handle)
            continue;
        bundles->SeekFile(handle, -1, 2);
        bundles->SeekFile(handle, 0, 0);
        while (bundles->ReadFile(handle, buffer.data(), static_cast<int>(buffer.size())) > 0) {
        }
        bundles->CloseFile(handle);
    }
    bundles->Unmount(BundlePath());
    return 0;
}
