// Reads the input as the ".attributes" files of a game folder and of one of
// its subfolders, then looks values up. Damage must end in the engine's fatal
// error, never in a crash.
#include "Common/Storage/FileAttributes.h"
#include "tests/fuzz/Support/ContentFolder.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <cstddef>
#include <cstdint>

using namespace Zobrel;

namespace {

// Files and folders for the records' patterns to name.
void MakeContent(const VandrilFuzz::ContentFolder& folder)
{
    folder.Write("Image.png", "");
    folder.Write("Sounds/Shot.wav", "");
    folder.Write("Sounds/Music/Theme.ogg", "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const VandrilFuzz::ContentFolder& folder = (MakeContent(VandrilFuzz::ContentFolder::Get()), VandrilFuzz::ContentFolder::Get());
    folder.Write(".attributes", data, size);
    folder.Write("Sounds/.attributes", data, size);
    FileAttributes& attributes = *FileAttributes::GetInstance();
    try {
        attributes.LoadAll();
        for (const char* path : { "Image.png", "Sounds/Shot", "Sounds/Music/Theme.ogg", "Elsewhere" }) {
            attributes.Get(path, "Filter", "");
            attributes.GetBool(path, "Compressed", false);
            attributes.GetFloat(path, "Volume", 1.0f);
            attributes.GetInt(path, "Priority", 0);
        }
    } catch (const VandrilFuzz::FatalError&) {
    }
    return 0;
}
