/*
 * Checks how device textures are built from memory images on the fixture's recording device. It
 * covers padding to power-of-two sizes and mip chains that are kept, built ahead on the CPU or
 * built on upload. It also covers format fallback with conversion, optional pixel reads, and how
 * creation failures are retried or end the program. Each test uploads a MemoryTexture into a
 * wxWidgets::PlainTexture, or creates a RenderTargetTexture, and reads back texels through
 * DevicePixel or the device's log of CreateTexture calls. Failures are injected with
 * SetTextureFormatAccepted and device->FailNext before the call that creates the texture.
 */
#include "Common/DirectX/DxTexture.h"

#include "Common/Render/TextureManager.h"
#include "Platforms/Direct3D8/TextureFormatTable.h"
#include "tests/Common/DirectX/DeviceFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace Zobrel;
using testing::ElementsAre;
using testing::HasSubstr;

// Reads the mip level count straight from the device object, so the handle must be an
// IDirect3DTexture8.
unsigned LevelsOf(Texture& texture)
{
    return static_cast<IDirect3DTexture8*>(texture.GetSystemHandle())->GetLevelCount();
}

class DxTextureTest : public VandrilTest::DeviceTest {
protected:
    // Every texel of every level of two 64x32 device textures.
    static void ExpectSameLevels(Texture& expected, Texture& actual)
    {
        // Walks the levels of actual only, so callers compare the two level counts first. Level
        // sizes halve from 64x32 and stop at 1: level 6 is 1x1, since 64>>6 = 1 and 32>>6 = 0 is
        // raised to 1. ASSERT_EQ returns from this helper at the first differing texel instead of
        // flooding the log.
        for (unsigned level = 0; level < LevelsOf(actual); ++level) {
            const int width = std::max(64 >> level, 1), height = std::max(32 >> level, 1);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(DevicePixel(expected.GetSystemHandle(), level, x, y),
                        DevicePixel(actual.GetSystemHandle(), level, x, y))
                        << "level " << level << " at " << x << ", " << y;
        }
    }
};

// A 300x200 image lands in a 512x256 device texture, the next powers of two, and its memory counts
// the padded size: 512 * 256 * 4 = 524288 bytes. In A8R8G8B8 the expected texel at (43, 199) has
// opaque alpha, 199 in the green byte and 43 in the blue byte. Texels past the image's right edge
// (x = 300) and bottom edge (y = 200) read 0, which is transparent black.
TEST_F(DxTextureTest, PadsImagesToPowersOfTwoWithTransparentBlack)
{
    wxWidgets::PlainTexture texture;
    texture.Upload(*Gradient(300, 200, TEXTURE_FORMAT_A8R8G8B8), 0);
    EXPECT_EQ(300, texture.GetWidth());
    EXPECT_EQ(512, texture.GetTextureWidth());
    EXPECT_EQ(256, texture.GetTextureHeight());
    EXPECT_EQ(512 * 256 * 4, texture.GetMemorySize());
    EXPECT_EQ(0xFF000000u | 199u << 8 | 43u, DevicePixel(texture.GetSystemHandle(), 0, 43, 199));
    EXPECT_EQ(0u, DevicePixel(texture.GetSystemHandle(), 0, 300, 0));
    EXPECT_EQ(0u, DevicePixel(texture.GetSystemHandle(), 0, 0, 200));
}

// With UPLOAD_MIPMAPS, a single-level 64x32 image gets a full chain of 7 levels (64 down to 1),
// and an image that already holds 4 levels keeps exactly those 4. Without the flag only the base
// level is created, even when more levels are stored.
TEST_F(DxTextureTest, MipMapsKeepStoredLevelsOrBuildAFullChain)
{
    wxWidgets::PlainTexture built, kept, single;
    built.Upload(*Gradient(64, 32, TEXTURE_FORMAT_A8R8G8B8), PlainTexture::UPLOAD_MIPMAPS);
    EXPECT_EQ(7u, LevelsOf(built));
    kept.Upload(*Gradient(64, 32, TEXTURE_FORMAT_A8R8G8B8, 4), PlainTexture::UPLOAD_MIPMAPS);
    EXPECT_EQ(4u, LevelsOf(kept));
    single.Upload(*Gradient(64, 32, TEXTURE_FORMAT_A8R8G8B8, 4), 0);
    EXPECT_EQ(1u, LevelsOf(single));
}

TEST_F(DxTextureTest, LevelsBuiltAheadEqualTheLevelsTheDeviceBuilds)
{
    // Sides that are not powers of two, so the padding reaches the levels.
    const std::unique_ptr<MemoryTexture> image = Gradient(40, 24, TEXTURE_FORMAT_A8R8G8B8);
    // BuildMipLevels leaves the base level's size and texels as they were, as the corner pixel
    // check shows; it only adds levels.
    MemoryTexture ahead;
    ahead.Assign(*image);
    ahead.BuildMipLevels();
    EXPECT_EQ(40, ahead.GetWidth());
    EXPECT_EQ(24, ahead.GetHeight());
    EXPECT_EQ(image->GetPixel(39, 23), ahead.GetPixel(39, 23));

    // onDevice gets its levels built during upload, while copied receives the CPU-built ones.
    // 40x24 pads to 64x32 with 7 levels, which is the size ExpectSameLevels walks.
    wxWidgets::PlainTexture onDevice, copied;
    onDevice.Upload(*image, PlainTexture::UPLOAD_MIPMAPS);
    copied.Upload(ahead, PlainTexture::UPLOAD_MIPMAPS);
    ASSERT_EQ(LevelsOf(onDevice), LevelsOf(copied));
    EXPECT_EQ(7u, LevelsOf(copied));
    EXPECT_EQ(onDevice.GetWidth(), copied.GetWidth());
    EXPECT_EQ(onDevice.GetTextureHeight(), copied.GetTextureHeight());
    ExpectSameLevels(onDevice, copied);
}

// After UploadTakingLevels, every level pointer of the moved-from image is null; that is how the
// test tells the level data was taken, not copied. Reading ahead after std::move is deliberate
// here.
TEST_F(DxTextureTest, UploadTakingLevelsHandsOverLevelsTheDeviceHoldsAsTheyAre)
{
    MemoryTexture ahead;
    ahead.Assign(*Gradient(40, 24, TEXTURE_FORMAT_A8R8G8B8));
    ahead.BuildMipLevels();
    wxWidgets::PlainTexture copied, taken;
    copied.Upload(ahead, PlainTexture::UPLOAD_MIPMAPS);
    taken.UploadTakingLevels(std::move(ahead), PlainTexture::UPLOAD_MIPMAPS);
    for (int level = 0; level < ahead.GetLevelCount(); ++level)
        EXPECT_EQ(nullptr, ahead.GetLevelData(level)) << "level " << level << " was copied, not taken";
    ASSERT_EQ(LevelsOf(copied), LevelsOf(taken));
    ExpectSameLevels(copied, taken);
}

// The device refuses R8G8B8 here, so the level must be converted, and UploadTakingLevels copies
// instead of taking: the source keeps its data. The bytes are blue 30, green 20, red 10, so the
// converted texel is 0xFF0A141E (red 0x0A, green 0x14, blue 0x1E).
TEST_F(DxTextureTest, UploadTakingLevelsCopiesLevelsThatNeedConverting)
{
    SetTextureFormatAccepted(D3DFMT_R8G8B8, false);
    MemoryTexture image(1, 1, TEXTURE_FORMAT_R8G8B8, 1);
    const uint8_t bgr[3] = { 30, 20, 10 };
    std::memcpy(image.GetLevelData(0), bgr, 3);
    wxWidgets::PlainTexture texture;
    texture.UploadTakingLevels(std::move(image), 0);
    EXPECT_EQ(0xFF0A141Eu, DevicePixel(texture.GetSystemHandle(), 0, 0, 0));
    EXPECT_NE(nullptr, image.GetLevelData(0));
}

// With R8G8B8 refused, the texture reports A8R8G8B8 and each 3-byte texel gains opaque alpha:
// bytes 3, 2, 1 become 0xFF010203. Only one CreateTexture call is logged, already in the 32-bit
// format, so no 24-bit attempt comes first.
TEST_F(DxTextureTest, FallsBackToThirtyTwoBitsAndConvertsWhileLoading)
{
    SetTextureFormatAccepted(D3DFMT_R8G8B8, false);
    auto image = std::make_unique<MemoryTexture>(2, 1, TEXTURE_FORMAT_R8G8B8, 1);
    const uint8_t bgr[6] = { 30, 20, 10, 3, 2, 1 };
    std::memcpy(image->GetLevelData(0), bgr, 6);
    wxWidgets::PlainTexture texture;
    texture.Upload(*image, 0);
    EXPECT_EQ(TEXTURE_FORMAT_A8R8G8B8, texture.GetFormat());
    EXPECT_EQ(0xFF0A141Eu, DevicePixel(texture.GetSystemHandle(), 0, 0, 0));
    EXPECT_EQ(0xFF010203u, DevicePixel(texture.GetSystemHandle(), 0, 1, 0));
    EXPECT_THAT(device->CallTexts("CreateTexture"),
        ElementsAre("CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)"));
}

// Without UPLOAD_PIXEL_ACCESS, GetPixel answers 0xFFFFFFFF whatever the image holds; with it, the
// real texel comes back. The readable texture's memory size is twice the 4 * 4 * 4 = 64 bytes of
// one 32-bit level.
TEST_F(DxTextureTest, PixelReadsNeedPixelAccess)
{
    wxWidgets::PlainTexture plain, readable;
    plain.Upload(*Gradient(4, 4, TEXTURE_FORMAT_A8R8G8B8), 0);
    readable.Upload(*Gradient(4, 4, TEXTURE_FORMAT_A8R8G8B8), PlainTexture::UPLOAD_PIXEL_ACCESS);
    EXPECT_FALSE(plain.HasPixelAccess());
    EXPECT_EQ(0xFFFFFFFFu, plain.GetPixel(2, 3).value);
    EXPECT_EQ(0xFF000302u, readable.GetPixel(2, 3).value);
    EXPECT_EQ(4 * 4 * 4 * 2, readable.GetMemorySize());
}

// Both failures end the process with exit code 1, checked in a child process. PVRTC4 has no device
// format, and a render target cannot be made once the device refuses A8R8G8B8.
TEST_F(DxTextureTest, UnsupportedFormatsEndTheProgram)
{
    auto image = std::make_unique<MemoryTexture>(8, 8, TEXTURE_FORMAT_PVRTC4, 1);
    wxWidgets::PlainTexture texture;
    EXPECT_EXIT(
        texture.Upload(*image, 0), testing::ExitedWithCode(1), "GetD3DFormat\\(\\): Invalid texture format");
    SetTextureFormatAccepted(D3DFMT_A8R8G8B8, false);
    EXPECT_EXIT(wxWidgets::RenderTargetTexture(256, 256), testing::ExitedWithCode(1),
        "Your video card doesn't support the game texture format. Please update your video card driver");
}

// 1000 pads to 1024. Creation happens in GetSystemHandle, after FailNext is set up, so the first
// logged call is the 1024 one that fails. Each out-of-video-memory failure halves both sides: two
// failures give 1024, 512 and then a successful 256. Render targets ask for usage 1 in
// D3DPOOL_DEFAULT, where plain textures use D3DPOOL_MANAGED.
TEST_F(DxTextureTest, RenderTargetsShrinkWhenVideoMemoryRunsShort)
{
    wxWidgets::RenderTargetTexture target(1000, 1000);
    EXPECT_EQ(1024, target.GetTextureWidth());
    device->FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 2);
    ASSERT_NE(nullptr, target.GetSystemHandle());
    EXPECT_EQ(256, target.GetTextureWidth());
    EXPECT_THAT(device->CallTexts("CreateTexture"),
        ElementsAre("CreateTexture(1024, 1024, 1, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT)",
            "CreateTexture(512, 512, 1, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT)",
            "CreateTexture(256, 256, 1, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT)"));
}

// Four out-of-video-memory failures in a row exhaust the tries (1024, 512, 256, 128) and end the
// program with the memory message. Another error, such as D3DERR_INVALIDCALL, ends it at its first
// failure with the unknown-error message.
TEST_F(DxTextureTest, RenderTargetsGiveUpAfterFourTries)
{
    wxWidgets::RenderTargetTexture target(1024, 1024);
    device->FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 4);
    EXPECT_EXIT(target.GetSystemHandle(), testing::ExitedWithCode(1),
        "Failed to create Direct3D texture: not enough memory");
    device->FailNext("CreateTexture", D3DERR_INVALIDCALL, 1);
    EXPECT_EXIT(target.GetSystemHandle(), testing::ExitedWithCode(1),
        "Failed to create Direct3D texture: unknown error");
}

// A plain texture keeps trying on E_OUTOFMEMORY: with three failures queued, the fourth
// CreateTexture call succeeds and a handle exists.
TEST_F(DxTextureTest, APlainTextureRetriesAfterDrainingTheCache)
{
    device->FailNext("CreateTexture", E_OUTOFMEMORY, 3);
    wxWidgets::PlainTexture texture;
    texture.Upload(*Gradient(4, 4, TEXTURE_FORMAT_A8R8G8B8), 0);
    EXPECT_NE(nullptr, texture.GetSystemHandle());
    EXPECT_EQ(4u, device->CallTexts("CreateTexture").size());
}

} // namespace
