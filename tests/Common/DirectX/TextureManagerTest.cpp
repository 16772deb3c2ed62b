/*
 * Exercises the texture manager over the fixture's device and test folder. It covers named render
 * targets, the stand-by texture for names with no file, and reference counting with cached
 * unreferenced textures. It also covers unloading by least recent use and by memory limit, and the
 * report Cleanup leaves. Finally it covers the preloading list: loading and saving its file, and
 * loading its textures in the background. Tests that keep references pass them through Take, which
 * parks them in held until TearDown gives them back.
 */
#include "Common/Render/TextureManager.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Render/RenderSystem.h"
#include "tests/Common/DirectX/DeviceFixture.h"

#include <gmock/gmock.h>

#include <sys/resource.h>

#include <chrono>
#include <deque>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

using namespace Zobrel;
using testing::ElementsAre;
using testing::HasSubstr;

class TextureManagerTest : public VandrilTest::DeviceTest {
protected:
    // Held references go back before the device fixture's own teardown runs.
    void TearDown() override
    {
        held.clear();
        DeviceTest::TearDown();
    }

    TextureManager& Manager() { return TextureManager::GetInstance(); }

    // Asks for a texture as its users do: the reference is held, and given
    // back when the test ends.
    ManagedTexture* Take(const std::string& name) { return held.emplace_back(Manager().GetTexture(name)).Get(); }

    // Writes past four bytes fail from now on, as on a full disk.
    void SaveOnAFullDisk(const std::string& path)
    {
        // SIGXFSZ would otherwise kill the process when a write passes the file-size limit; with
        // it ignored, the write fails instead. The soft and hard limits are both 4 bytes. This
        // runs only inside a death test, so the limit binds the child process alone.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        Manager().SavePreloadingListToFile(path);
    }

    // Updates as the frame loop does until the list is preloaded.
    void PreloadEverything()
    {
        // Ten seconds bounds the wait if preloading stalls. Each Update(16) stands for one frame,
        // and the short sleep gives the background loading time between frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Manager().GetPreloadingPercent() < 100.0f && std::chrono::steady_clock::now() < deadline) {
            Manager().Update(16);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A deque, so growing it never moves the references already held; clearing it gives each one
    // back.
    std::deque<ManagedTexturePtr> held;
};

// #a, #c and #d each name one shared render target, 256, 512 and 1024 wide. A second request for
// #a returns the same target with two references. #e and #ab are not target names and, having no
// file, get the stub.
TEST_F(TextureManagerTest, RenderTargetNamesShareOneTargetEach)
{
    ManagedTexture* a = Take("#a");
    EXPECT_EQ(a, Take("#a"));
    EXPECT_EQ(2, a->GetReferenceCount());
    EXPECT_EQ(256, a->GetTextureWidth());
    EXPECT_EQ(512, Take("#c")->GetTextureWidth());
    EXPECT_EQ(1024, Take("#d")->GetTextureWidth());
    ManagedTexture* stub = Manager().GetStubTexture();
    EXPECT_EQ(stub, Take("#e")) << "an ordinary, missing file name";
    EXPECT_EQ(stub, Take("#ab"));
    EXPECT_EQ(4, Manager().GetNumTextures()); // #a, #c, #d and the stand-by texture
}

// A single Take already shows two references on the stub. The stub is 128 texels wide in R8G8B8,
// and the locked bytes show its checkerboard. Texel 0 is white, while texel 8 of row 0 and texel 0
// of row 8 are both bytes 255, 51, 51.
TEST_F(TextureManagerTest, MissingNamesGetTheStandByCheckerboard)
{
    ManagedTexture* stub = Take("Images/Nothing");
    EXPECT_EQ("<stub>", stub->GetName());
    EXPECT_EQ(2, stub->GetReferenceCount());
    EXPECT_EQ(1, Manager().GetNumTextures());
    EXPECT_EQ(stub, Take(""));
    EXPECT_EQ(128, stub->GetWidth());
    EXPECT_EQ(TEXTURE_FORMAT_R8G8B8, stub->GetFormat());
    auto* texture = static_cast<IDirect3DTexture8*>(stub->GetWrappedTexture()->GetSystemHandle());
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    const auto* row = static_cast<const uint8_t*>(locked.pBits);
    EXPECT_THAT(std::vector<uint8_t>(row, row + 3), ElementsAre(255, 255, 255));
    EXPECT_THAT(std::vector<uint8_t>(row + 8 * 3, row + 9 * 3), ElementsAre(255, 51, 51)); // blue, green, red
    EXPECT_THAT(std::vector<uint8_t>(row + 8 * locked.Pitch, row + 8 * locked.Pitch + 3), ElementsAre(255, 51, 51));
    texture->UnlockRect(0);
    // Missing names are not cached as the stub: once the file exists, the next request loads it.
    WriteImage("Images/Nothing");
    EXPECT_NE(stub, Take("Images/Nothing")) << "the next request looks again";
}

// The 6x3 image pads to 8 wide. Two requests share one texture. Once both references are released
// it stays cached, and one release too many ends the program.
TEST_F(TextureManagerTest, LoadsFilesOnceAndCountsReferences)
{
    WriteImage("Images/Hero", 6, 3);
    ManagedTexture* hero = Manager().GetTexture("Images/Hero");
    EXPECT_EQ(6, hero->GetWidth());
    EXPECT_EQ(8, hero->GetTextureWidth());
    EXPECT_EQ(hero, Manager().GetTexture("Images/Hero"));
    EXPECT_EQ(2, hero->GetReferenceCount());
    hero->Release();
    hero->Release();
    EXPECT_EQ(1, Manager().GetNumTextures()) << "unreferenced textures stay cached";
    EXPECT_EXIT(hero->Release(), testing::ExitedWithCode(1), "Attempt to release not referenced texture");
}

// With a frame open, loading a file ends the process. The flag is cleared afterwards in the
// parent, which the child's exit left unchanged.
TEST_F(TextureManagerTest, RefusesToLoadFilesWhileAFrameIsOpen)
{
    WriteImage("Images/Hero");
    SetFrameOpen(true);
    EXPECT_EXIT(Manager().GetTexture("Images/Hero"), testing::ExitedWithCode(1), "TextureManager");
    SetFrameOpen(false);
}

TEST_F(TextureManagerTest, DrainUnloadsAShareOfTheLeastRecentlyUsed)
{
    struct Case {
        int percent;
        int unloaded;
    };
    // Each round loads ten textures unreferenced, then touches T0 through GetSystemHandle so it
    // becomes the most recently used. The cases expect 15 % of 10 to unload 1, 55 % to unload 5,
    // and 0 % still to unload 1, and the survivors list T0 first. Drain(100) empties the cache so
    // each round starts from zero.
    for (const Case c : {Case{15, 1}, Case{55, 5}, Case{0, 1}}) {
        for (int i = 0; i < 10; ++i) {
            const std::string name = "T" + std::to_string(i);
            WriteImage(name);
            Manager().GetTexture(name)->Release();
        }
        // Binding a texture makes it the most recently used.
        ManagedTexture* oldest = Manager().GetTexture("T0");
        oldest->GetSystemHandle();
        oldest->Release();
        EXPECT_TRUE(Manager().Drain(c.percent));
        EXPECT_EQ(10 - c.unloaded, Manager().GetNumTextures()) << c.percent;
        EXPECT_EQ("T0", Manager().GetFirstTexture()->GetName()) << "touched last, unloaded last";
        Manager().Drain(100);
        EXPECT_EQ(0, Manager().GetNumTextures());
    }
}

// With a 64-byte limit, the one released 4x4 image already uses all of it. Loading New then
// unloads the unreferenced Old, leaving only New.
TEST_F(TextureManagerTest, LoadingPastTheMemoryLimitUnloadsUnusedTextures)
{
    WriteImage("Old");
    WriteImage("New");
    Manager().SetMemoryLimit(64); // one 4 x 4 image is over 85 % of it
    Manager().GetTexture("Old")->Release();
    EXPECT_EQ(64u, Manager().CalcMemoryUsage());
    ManagedTexturePtr fresh(Manager().GetTexture("New"));
    EXPECT_EQ(1, Manager().GetNumTextures());
    EXPECT_EQ("New", Manager().GetFirstTexture()->GetName());
}

// Drain reports false and unloads nothing while every texture is referenced. Once b gives its
// reference back, the same call unloads B and reports true.
TEST_F(TextureManagerTest, DrainPassesOverReferencedTextures)
{
    WriteImage("A");
    WriteImage("B");
    ManagedTexturePtr a(Manager().GetTexture("A"));
    ManagedTexturePtr b(Manager().GetTexture("B"));
    EXPECT_FALSE(Manager().Drain(100));
    EXPECT_EQ(2, Manager().GetNumTextures());
    b.Reset();
    EXPECT_EQ(nullptr, b.Get());
    EXPECT_TRUE(Manager().Drain(100));
    EXPECT_EQ(1, Manager().GetNumTextures());
}

// Cleanup removes the stub requested just before but keeps the referenced Images/Kept, and names
// that texture in the debug output.
TEST_F(TextureManagerTest, CleanupNamesATextureStillInUse)
{
    WriteImage("Images/Kept");
    ManagedTexturePtr kept(Manager().GetTexture("Images/Kept"));
    Manager().GetStubTexture();
    DebugCapture capture;
    Manager().Cleanup();
    EXPECT_EQ(1, Manager().GetNumTextures());
    EXPECT_THAT(capture.Text(), HasSubstr("TextureManager::Cleanup() failed - some of textures are still "
                                          "referenced. E.g.: Images/Kept"));
}

// StartPreloading(0) still waits for one Update before running. With a delay of 100, each
// Update(16) counts the delay down.
TEST_F(TextureManagerTest, StartDelayCountsDownInUpdates)
{
    Manager().StartPreloading(0);
    EXPECT_TRUE(Manager().IsPreloadingStopped());
    Manager().Update(16);
    EXPECT_FALSE(Manager().IsPreloadingStopped());
    Manager().StopPreloading();
    Manager().StartPreloading(100);
    int updates = 0;
    while (Manager().IsPreloadingStopped() && updates < 20) {
        Manager().Update(16);
        ++updates;
    }
    EXPECT_EQ(6, updates) << "100 - 6 x 16 = 4 leaves less than one update";
}

// A failed load empties the list, and an empty list reads as 100 percent preloaded. While
// collecting, each name is kept once, in order of first request, and names with no file are
// skipped. Creating Images/Gone.dds afterwards does not add it; the saved file holds one collected
// name per line.
TEST_F(TextureManagerTest, PreloadingListFileHoldsOneNamePerLine)
{
    dir.WriteFile("list.txt", "a\nb\n");
    EXPECT_TRUE(Manager().LoadPreloadingListFromFile("list.txt"));
    EXPECT_THAT(Manager().GetPreloadingList(), ElementsAre("a", "b"));
    EXPECT_FALSE(Manager().LoadPreloadingListFromFile("missing.txt"));
    EXPECT_TRUE(Manager().GetPreloadingList().empty());
    EXPECT_EQ(100.0f, Manager().GetPreloadingPercent());

    WriteImage("Images/One");
    WriteImage("Images/Two");
    Manager().SetCollectingPreloadingTextures(true);
    Take("Images/One");
    Take("Images/One");
    Take("Images/Gone");
    Take("Images/Two");
    EXPECT_THAT(Manager().GetPreloadingList(), ElementsAre("Images/One", "Images/Two"));
    dir.WriteFile("Images/Gone.dds", "");
    Manager().SavePreloadingListToFile("saved.txt");
    EXPECT_EQ("Images/One\nImages/Two\n", dir.ReadFile("saved.txt"));
}

// The death test runs the save under the 4-byte limit. Afterwards the old list is intact and no
// partial files remain beside it. A later save without the limit replaces the file with the
// collected list.
TEST_F(TextureManagerTest, ASaveCutShortLeavesTheOldListWhole)
{
    dir.WriteFile("saved.txt", "Images/Old\n");
    WriteImage("Images/One");
    Manager().SetCollectingPreloadingTextures(true);
    Take("Images/One");
    // Forked in place, so that the dying save writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The limit cuts the captured message short as well; what is left on the
    // disk tells what happened.
    EXPECT_DEATH(SaveOnAFullDisk("saved.txt"), "");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ("Images/Old\n", dir.ReadFile("saved.txt"));
    EXPECT_TRUE(VandrilTest::SavingLeftovers(dir / "saved.txt").empty());

    Manager().SavePreloadingListToFile("saved.txt");
    EXPECT_EQ("Images/One\n", dir.ReadFile("saved.txt"));
    EXPECT_TRUE(VandrilTest::SavingLeftovers(dir / "saved.txt").empty());
}

// The list holds a missing file and a blank line, and both are skipped, so loading ends at 100
// percent with two textures. Before StartPreloading nothing has loaded and the percentage is 0.
// Preloaded textures start with no references, so the first Take gives P/Three a count of one.
TEST_F(TextureManagerTest, PreloadsTheListInTheBackgroundAndSkipsMissingFilesAndBlankLines)
{
    WriteImage("P/One");
    WriteImage("P/Three", 8, 8);
    dir.WriteFile("list.txt", "P/One\nP/Missing\n\nP/Three\n");
    ASSERT_TRUE(Manager().LoadPreloadingListFromFile("list.txt"));
    EXPECT_EQ(0.0f, Manager().GetPreloadingPercent());
    Manager().StartPreloading(0);
    PreloadEverything();
    EXPECT_EQ(100.0f, Manager().GetPreloadingPercent());
    EXPECT_EQ(2, Manager().GetNumTextures());
    ManagedTexture* three = Take("P/Three");
    EXPECT_EQ(1, three->GetReferenceCount()) << "preloaded textures start unreferenced";
    EXPECT_EQ(8, three->GetWidth());
}

} // namespace
