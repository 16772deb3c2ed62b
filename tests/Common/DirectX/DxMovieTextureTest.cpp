/*
 * Checks the DirectX movie texture against small test movies written into the fixture's directory.
 * It covers which files open, how the elapsed milliseconds passed to Update pick the frame shown,
 * pause, stop and looping, an _alpha companion movie feeding the alpha channel, and fatal exits on
 * device failures. Each test writes its movies, builds a wxWidgets::MovieTexture over a file name,
 * drives it with Update and reads a device pixel back. ExpectGrey turns a frame's luma into the
 * grey the texture should hold.
 */
#include "Common/DirectX/DxMovieTexture.h"

#include "Platforms/Direct3D8/TextureFormatTable.h"
#include "tests/Common/DirectX/DeviceFixture.h"
#include "tests/Common/Video/TestMovie.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Zobrel;
using Testing::EncodeTestMovie;
using Testing::MakeFlatFrame;
using Testing::TestMovieOptions;

class DxMovieTextureTest : public VandrilTest::DeviceTest {
protected:
    // Frames of luma 40, 80, 120, ... at 10 frames a second.
    void WriteMovie(const std::string& name, int frameCount, TestMovieOptions options = {}) {
        std::vector<Testing::TestFrame> frames;
        for (int index = 0; index < frameCount; ++index) {
            // Frame n, counting from zero, gets luma 40*(n+1). Through the unsigned char cast the
            // lumas stay distinct only up to six frames (240), since 280 would wrap.
            frames.push_back(MakeFlatFrame(options, static_cast<unsigned char>(40 * (index + 1)), 128, 128));
        }
        dir.WriteFile(name, EncodeTestMovie(options, frames));
    }

    // Reads texel (x, y) of level 0; the default (5, 5) lies inside every picture written here. It
    // asks GetSystemHandle each time, so whatever that call does first happens before the read.
    static uint32_t Pixel(wxWidgets::MovieTexture& texture, int x = 5, int y = 5) {
        return DevicePixel(texture.GetSystemHandle(), 0, x, y);
    }
};

// The grey a decoded luma shows as, within the codec's loss.
void ExpectGrey(uint32_t pixel, int luma, uint32_t alpha = 0xFF) {
    // Maps studio-range luma onto 0..255 with integer division: 40 gives 24*255/219 = 27, 80 gives
    // 74, 120 gives 121. Only the alpha byte is checked exactly; the low colour byte is checked
    // within 4.
    const int expected = (luma - 16) * 255 / 219;
    EXPECT_EQ(pixel >> 24, alpha);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), expected, 4) << std::hex << pixel;
}

TEST_F(DxMovieTextureTest, OpensOnlyLowerCaseOgvFilesWithAFourTwoZeroTheoraStream) {
    WriteMovie("intro.ogv", 1);
    WriteMovie("intro.OGV", 1);
    TestMovieOptions fullChroma;
    fullChroma.format = TH_PF_444;
    WriteMovie("full.ogv", 1, fullChroma);
    dir.WriteFile("text.ogv", "not a movie");
    struct Case {
        const char* name;
        bool open;
    } cases[] = {{"intro.ogv", true}, {"intro.OGV", false}, {"missing.ogv", false}, {"full.ogv", false}, {"text.ogv", false}};
    for (const Case& testCase : cases) {
        wxWidgets::MovieTexture texture(testCase.name, false);
        EXPECT_EQ(texture.IsOpen(), testCase.open) << testCase.name;
        // The requested name is kept whether or not the file opened.
        EXPECT_EQ(texture.GetFileName(), testCase.name);
        texture.Update(100); // not open: nothing happens
    }
    wxWidgets::MovieTexture texture("intro.ogv", false);
    // Default options give a 32 by 16 picture, and 32 needs no padding.
    EXPECT_EQ(texture.GetWidth(), 32);
    EXPECT_EQ(texture.GetHeight(), 16);
    EXPECT_EQ(texture.GetTextureWidth(), 32);
}

TEST_F(DxMovieTextureTest, CreateUsesTheInstalledMaker) {
    WriteMovie("intro.ogv", 1);
    // Goes through the generic factory, so this passes only if the installed maker builds an
    // openable texture.
    auto texture = MovieTexture::Create("intro.ogv", true);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsOpen());
}

TEST_F(DxMovieTextureTest, DeviceFailuresEndTheProgram) {
    WriteMovie("intro.ogv", 1);
    wxWidgets::MovieTexture texture("intro.ogv", false);
    texture.Update(0);
    auto* handle = static_cast<IDirect3DTexture8*>(texture.GetSystemHandle());
    texture.Update(100);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(handle->LockRect(0, &locked, nullptr, 0), D3D_OK); // a lock held elsewhere
    // GetSystemHandle locks the texture, so while the test holds the lock it exits with code 1.
    EXPECT_EXIT(texture.GetSystemHandle(), testing::ExitedWithCode(1), "Failed to lock D3D texture");
    handle->UnlockRect(0);
    // The refused format persists in this process, so it is accepted again afterwards.
    SetTextureFormatAccepted(D3DFMT_A8R8G8B8, false);
    EXPECT_EXIT(wxWidgets::MovieTexture("intro.ogv", false), testing::ExitedWithCode(1),
        "Sorry, but your video card doesn't support required texture format");
    SetTextureFormatAccepted(D3DFMT_A8R8G8B8, true);
}

TEST_F(DxMovieTextureTest, LongUpdateShowsTheLastDueFrame) {
    TestMovieOptions padded;
    padded.width = 48; // on a 64-wide texture
    WriteMovie("intro.ogv", 5, padded);
    // Updates add up, to 0, 250 and then 260 ms, against frames due every 100 ms.
    wxWidgets::MovieTexture texture("intro.ogv", false);
    texture.Update(0);
    ExpectGrey(Pixel(texture), 40);
    texture.Update(250); // frames due at 100 and 200 ms: the later one shows
    ExpectGrey(Pixel(texture), 120);
    texture.Update(10); // the next frame is not due yet
    ExpectGrey(Pixel(texture), 120);
    EXPECT_EQ(DevicePixel(texture.GetSystemHandle(), 0, 50, 5), 0u); // padding never written
}

TEST_F(DxMovieTextureTest, PauseStopAndTheEndOfTheMovie) {
    WriteMovie("intro.ogv", 2);
    wxWidgets::MovieTexture texture("intro.ogv", false);
    texture.Pause();
    // While paused, a whole second neither advances nor ends the movie.
    texture.Update(1000);
    EXPECT_TRUE(texture.IsPaused());
    texture.Resume();
    texture.Update(0);
    ExpectGrey(Pixel(texture), 40);
    // A second is far past the last frame, which is due at 100 ms, so a non-looping movie stops.
    texture.Update(1000);
    EXPECT_TRUE(texture.IsStopped());
    ExpectGrey(Pixel(texture), 80); // the last frame stays

    wxWidgets::MovieTexture stopped("intro.ogv", false);
    stopped.Stop();
    // Resume does not restart a stopped movie.
    stopped.Resume();
    EXPECT_TRUE(stopped.IsStopped());
}

TEST_F(DxMovieTextureTest, LoopingRestartsColourAndAlpha) {
    WriteMovie("intro.ogv", 2);
    WriteMovie("intro_alpha.ogv", 2); // alphas 40 and 80
    wxWidgets::MovieTexture texture("intro.ogv", true);
    ASSERT_TRUE(texture.IsOpen());
    texture.Update(0);
    // Colour gets the range mapping, but alpha must equal the companion's luma as written.
    ExpectGrey(Pixel(texture), 40, 40);
    texture.Update(150);
    ExpectGrey(Pixel(texture), 80, 80);
    texture.Update(100); // past the end: both start again
    EXPECT_FALSE(texture.IsStopped());
    ExpectGrey(Pixel(texture), 40, 40);
}

TEST_F(DxMovieTextureTest, AlphaCompanionOfAnotherSizeOrWithoutVideoLeavesTheMovieClosed) {
    WriteMovie("intro.ogv", 1);
    TestMovieOptions larger;
    larger.width = 64;
    WriteMovie("intro_alpha.ogv", 1, larger);
    // A companion 64 wide against a 32-wide movie keeps the movie closed.
    EXPECT_FALSE(wxWidgets::MovieTexture("intro.ogv", false).IsOpen());
    dir.WriteFile("intro_alpha.ogv", "not a movie");
    EXPECT_FALSE(wxWidgets::MovieTexture("intro.ogv", false).IsOpen());
}

} // namespace
