// Reads the input as a texture preloading list and preloads it the way the
// frame loop does. The names are outside input: whatever they say, only
// files of the mounted content may be read, and the list must end.
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Render/TextureManager.h"
#include "tests/Common/Render/FontTestSupport.h"
#include "tests/fuzz/Support/ContentFolder.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

using namespace Zobrel;

namespace {

TextureManager& StartOnce()
{
    static RenderTest::ScopedMemoryPages pagesInMemory;
    static const bool started = [] {
        const VandrilFuzz::ContentFolder& folder = VandrilFuzz::ContentFolder::Get();
        folder.Write("Images/One.png", RenderTest::MakePng(4, 4));
        folder.Write("Images/Sub/Two.png", RenderTest::MakePng(2, 8));
        SubSystemSingleton<TextureManager>::Create();
        return true;
    }();
    (void)started;
    return TextureManager::GetInstance();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TextureManager& textures = StartOnce();
    VandrilFuzz::ContentFolder::Get().Write("Preloading.txt", data, size);
    if (!textures.LoadPreloadingListFromFile("Preloading.txt"))
        std::abort();
    textures.StartPreloading(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (textures.GetPreloadingPercent() < 100.0f) {
        if (std::chrono::steady_clock::now() > deadline)
            std::abort(); // the list never ends
        textures.Update(16);
        std::this_thread::yield();
    }
    textures.StopPreloading();
    textures.Cleanup();
    return 0;
}
