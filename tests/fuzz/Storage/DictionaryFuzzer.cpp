// Reads the input as "Dictionary.txt" and looks entries up. Damage must end
// in the engine's fatal error (a UTF-16 or UTF-32 file), never in a crash.
#include "Common/Storage/Localization.h"
#include "tests/fuzz/Support/ContentFolder.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <cstddef>
#include <cstdint>

using namespace Zobrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VandrilFuzz::ContentFolder::Get().Write("Dictionary.txt", data, size);
    try {
        Localization dictionary;
        dictionary.Load("Dictionary.txt");
        for (const char* key : { "Title", "Hello", "" })
            dictionary.GetEntry(key);
    } catch (const VandrilFuzz::FatalError&) {
    }
    return 0;
}
