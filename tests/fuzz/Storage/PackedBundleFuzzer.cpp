// Mounts the input as a packed bundle and reads every file it lists. A
// damaged bundle must be refused or read within its bounds, never crash:
// a header that is short or wrongly signed, and a damaged
// "TextureAtlasInfo" table, end in the engine's fatal error.
#include "Common/Storage/BundleSystem.h"
#include "Common/Objects/TextureAtlasTable.h"
#include "tests/fuzz/Support/ContentFolder.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace Zobrel;

namespace {

void ReadEveryFile(BundleSystem& bundles)
{
    std::vector<std::string> names;
    bundles.GetDirectoryContents(names, "", FIND_FILE_DIRECTORY, true);
    std::vector<char> buffer(4096);
    for (const std::string& name : names) {
        bundles.PathExists(name, FIND_DIRECTORY);
        bundles.FindAtlasEntry(name);
        FileHandle* handle = bundles.OpenFile(name, OPEN_READ);
        if (!handle)
            continue;
        bundles.SeekFile(handle, -1, 2);
        bundles.SeekFile(handle, 0, 0);
        while (bundles.ReadFile(handle, buffer.data(), static_cast<int>(buffer.size())) > 0) {
        }
        bundles.CloseFile(handle);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const VandrilFuzz::ContentFolder& folder = VandrilFuzz::ContentFolder::Get();
    static const std::string path = folder.Path() + "/Contents.dat";
    BundleSystem::SetAtlasTableReader(ReadTextureAtlasTable);
    folder.Write("Contents.dat", data, size);
    BundleSystem& bundles = *BundleSystem::GetInstance();
    try {
        if (!bundles.MountPackage(path, OPEN_READ))
            return 0;
    } catch (const VandrilFuzz::FatalError&) {
        return 0;
    }
    ReadEveryFile(bundles);
    bundles.Unmount(path);
    return 0;
}
