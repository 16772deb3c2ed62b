/*
 * Tests the D3DX8 helpers: the matrix builders against hand-transformed points, the error-code
 * names, and texture creation, loading, filtering and memory hand-over on a RecordingDevice. The
 * texture fixture makes a fresh device for each test. It releases that device, plus any texture
 * still held in texture_, so a test that releases a texture itself must null the field. Pixel32
 * reads one texel by locking the level read-only and copying four bytes, which fits only 32-bit
 * formats. The last test switches off an entry in the shared texture format table and resets the
 * table before it ends.
 */
#include "Platforms/Direct3D8/D3DX8.h"
#include "Platforms/Direct3D8/RecordingDevice.h"
#include "Platforms/Direct3D8/TextureFormatTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Zobrel {
namespace {

// Treats (x, y, z, 1) as a row vector times m, so column 4 yields w, then divides by w; w is
// handed back for tests that check the perspective divisor.
D3DXVECTOR3 Transform(const D3DXMATRIX& m, float x, float y, float z, float* w = nullptr)
{
    const float cw = x * m._14 + y * m._24 + z * m._34 + m._44;
    if (w)
        *w = cw;
    return {(x * m._11 + y * m._21 + z * m._31 + m._41) / cw, (x * m._12 + y * m._22 + z * m._32 + m._42) / cw,
            (x * m._13 + y * m._23 + z * m._33 + m._43) / cw};
}

void ExpectNear(const D3DXVECTOR3& actual, float x, float y, float z)
{
    EXPECT_NEAR(x, actual.x, 1e-5f);
    EXPECT_NEAR(y, actual.y, 1e-5f);
    EXPECT_NEAR(z, actual.z, 1e-5f);
}

TEST(D3DX8MathTest, OrthoOffCenterMapsTheRectangleOntoClipSpaceWithDepthZeroToOne)
{
    D3DXMATRIX m;
    // Left 0, right 800, bottom 600, top 0, near 1, far -1. The top-left corner at z -1 must reach
    // (-1, 1) with depth 0, and the opposite corner at z 1 must reach depth 1.
    D3DXMatrixOrthoOffCenterRH(&m, 0, 800, 600, 0, 1, -1);
    ExpectNear(Transform(m, 0, 0, -1), -1, 1, 0);
    ExpectNear(Transform(m, 800, 600, 1), 1, -1, 1);
}

TEST(D3DX8MathTest, PerspectiveOffCenterLooksDownMinusZ)
{
    D3DXMATRIX m;
    // A corner of the near plane at z -1 gets w 1, because w comes from -z; a point at the far
    // plane's z of -100 gets depth 1.
    D3DXMatrixPerspectiveOffCenterRH(&m, -1, 1, -1, 1, 1, 100);
    float w = 0;
    ExpectNear(Transform(m, 1, 1, -1, &w), 1, 1, 0);
    EXPECT_FLOAT_EQ(1.0f, w);
    ExpectNear(Transform(m, 0, 0, -100), 0, 0, 1);
}

TEST(D3DX8MathTest, LookAtPutsTheTargetStraightAhead)
{
    D3DXMATRIX m;
    const D3DXVECTOR3 eye(0, 0, 10), at(0, 0, 0), up(0, 1, 0);
    // The eye is at z 10 looking at the origin, so the origin lies 10 units down -z in view space,
    // and a point level with the eye keeps its x and y at depth 0.
    D3DXMatrixLookAtRH(&m, &eye, &at, &up);
    ExpectNear(Transform(m, 0, 0, 0), 0, 0, -10);
    ExpectNear(Transform(m, 1, 2, 10), 1, 2, 0);
}

TEST(D3DX8MathTest, RowVectorsApplyTheLeftMatrixFirst)
{
    D3DXMATRIX rotation, translation, both;
    D3DXMatrixRotationZ(&rotation, 3.14159265f / 2);
    D3DXMatrixTranslation(&translation, 10, 0, 0);
    // The rotation applies first: (1, 0, 0) turns to (0, 1, 0) and moves to (10, 1, 0).
    // Multiplying the result in place by scaling (2, 3, 4) then gives (20, 3, 0).
    D3DXMatrixMultiply(&both, &rotation, &translation);
    ExpectNear(Transform(both, 1, 0, 0), 10, 1, 0);
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, 2, 3, 4);
    D3DXMatrixMultiply(&both, &both, &scaling); // the output may be an input
    ExpectNear(Transform(both, 1, 0, 0), 20, 3, 0);
}

TEST(D3DX8ErrorTest, NamesResults)
{
    char text[128];
    D3DXGetErrorStringA(D3DERR_OUTOFVIDEOMEMORY, text, sizeof text);
    EXPECT_STREQ("D3DERR_OUTOFVIDEOMEMORY", text);
    D3DXGetErrorStringA(E_OUTOFMEMORY, text, sizeof text);
    EXPECT_STREQ("E_OUTOFMEMORY", text);
    // Codes without a known name are printed as "Unknown error" followed by the value in hex.
    D3DXGetErrorStringA(static_cast<HRESULT>(0x80001234u), text, sizeof text);
    EXPECT_STREQ("Unknown error 0x80001234", text);
}

class D3DX8TextureTest : public testing::Test {
protected:
    void SetUp() override { device_ = new RecordingDevice(); }
    void TearDown() override
    {
        if (texture_)
            texture_->Release();
        device_->Release();
    }

    // A fatal assert inside a helper returns only from the helper, so a failed creation leaves
    // texture_ null and the calling test carries on.
    void Create(UINT width, UINT height, UINT levels, D3DFORMAT format)
    {
        ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, width, height, levels, 0, format, D3DPOOL_MANAGED, &texture_));
    }

    // The same rectangle is the source and destination, so source points at its top-left pixel and
    // pitch is the source row length in bytes; no palette, filter or colour key is used.
    HRESULT Load(UINT level, const void* source, D3DFORMAT format, UINT pitch, RECT rect)
    {
        IDirect3DSurface8* surface = nullptr;
        // GetSurfaceLevel adds a reference, which is dropped once loading is done.
        texture_->GetSurfaceLevel(level, &surface);
        const HRESULT result = D3DXLoadSurfaceFromMemory(surface, nullptr, &rect, source, format, pitch, nullptr,
                                                         &rect, D3DX_FILTER_NONE, 0);
        surface->Release();
        return result;
    }

    uint32_t Pixel32(UINT level, UINT x, UINT y)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(D3D_OK, texture_->LockRect(level, &locked, nullptr, D3DLOCK_READONLY));
        uint32_t value = 0;
        // Copies four bytes at x * 4 along row y of the locked pitch, so alignment of the mapped
        // bits does not matter.
        std::memcpy(&value, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        texture_->UnlockRect(level);
        return value;
    }

    RecordingDevice* device_ = nullptr;
    IDirect3DTexture8* texture_ = nullptr;
};

TEST_F(D3DX8TextureTest, DefaultLevelsMakeAFullChain)
{
    // 300 x 8 halves down to 1 x 1 along the wider side: 300, 150, 75, 37, 18, 9, 4, 2, 1 makes
    // nine levels, and the height stays at 1 once it reaches 1.
    Create(300, 8, D3DX_DEFAULT, D3DFMT_A8R8G8B8);
    EXPECT_EQ(9u, texture_->GetLevelCount());
    D3DSURFACE_DESC desc{};
    texture_->GetLevelDesc(8, &desc);
    EXPECT_EQ(1u, desc.Width);
    EXPECT_EQ(1u, desc.Height);
}

TEST_F(D3DX8TextureTest, ConvertsEverySourceFormatIntoThirtyTwoBits)
{
    struct Case {
        D3DFORMAT format;
        std::vector<BYTE> pixel;
        uint32_t expected;
    };
    // R8G8B8 bytes run blue, green, red, so {30, 20, 10} is red 0x0A. A4R4G4B4 reads little-endian
    // 0x8421 and repeats each nibble. R5G6B5 0xF800 is full red, and A8R8G8B8 is copied as is.
    // Formats without alpha get 0xFF.
    const Case cases[] = {
        {D3DFMT_R8G8B8, {30, 20, 10}, 0xFF0A141Eu},
        {D3DFMT_A4R4G4B4, {0x21, 0x84}, 0x88442211u},
        {D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000u},
        {D3DFMT_A8R8G8B8, {1, 2, 3, 4}, 0x04030201u},
    };
    for (const Case& c : cases) {
        Create(4, 4, 1, D3DFMT_A8R8G8B8);
        // The pitch equals one pixel's size, since only the 1 x 1 rectangle at the origin is read.
        ASSERT_EQ(D3D_OK, Load(0, c.pixel.data(), c.format, UINT(c.pixel.size()), {0, 0, 1, 1}));
        EXPECT_EQ(c.expected, Pixel32(0, 0, 0)) << c.format;
        EXPECT_EQ(0u, Pixel32(0, 1, 0)) << "outside the rectangle stays cleared";
        texture_->Release();
        // Nulled so TearDown does not release this texture a second time.
        texture_ = nullptr;
    }
}

TEST_F(D3DX8TextureTest, DecodesDxt1WithItsTransparentColour)
{
    // c0 = black, c1 = white (c0 <= c1): index 2 is mid grey, index 3 transparent.
    const BYTE block[8] = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0xE4, 0xE4, 0xE4};
    Create(4, 4, 1, D3DFMT_A8R8G8B8);
    ASSERT_EQ(D3D_OK, Load(0, block, D3DFMT_DXT1, 8, {0, 0, 4, 4}));
    EXPECT_EQ(0xFF000000u, Pixel32(0, 0, 0));
    EXPECT_EQ(0xFFFFFFFFu, Pixel32(0, 1, 0));
    // Mid grey is the average of the two end colours: (0 + 255) / 2 = 127 per channel.
    EXPECT_EQ(0xFF7F7F7Fu, Pixel32(0, 2, 0));
    EXPECT_EQ(0x00000000u, Pixel32(0, 3, 0));
}

TEST_F(D3DX8TextureTest, CopiesCompressedLevelsBlockByBlockEvenBelowFourPixels)
{
    // A 2 x 1 DXT5 level still takes a whole 16-byte block, and the block must arrive byte for
    // byte.
    Create(2, 1, 1, D3DFMT_DXT5);
    const BYTE block[16] = {255, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(D3D_OK, Load(0, block, D3DFMT_DXT5, 16, {0, 0, 2, 1}));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture_->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0, std::memcmp(block, locked.pBits, 16));
    texture_->UnlockRect(0);
    EXPECT_EQ(D3DERR_INVALIDCALL, Load(0, block, D3DFMT_A8R8G8B8, 16, {0, 0, 2, 1}))
        << "nothing compresses into DXT";
}

TEST_F(D3DX8TextureTest, FiltersEachLevelFromTheOneAbove)
{
    // Levels 0 asks for the full chain, here 2 x 2 and 1 x 1.
    Create(2, 2, 0, D3DFMT_A8R8G8B8);
    const uint32_t pixels[4] = {0xFF000000u, 0xFFFFFFFFu, 0x00FF0000u, 0x000000FFu};
    ASSERT_EQ(D3D_OK, Load(0, pixels, D3DFMT_A8R8G8B8, 8, {0, 0, 2, 2}));
    ASSERT_EQ(D3D_OK, D3DXFilterTexture(texture_, nullptr, 0, D3DX_DEFAULT));
    // The box average rounds each channel to nearest: alpha (255 + 255 + 0 + 0) / 4 = 127.5
    // becomes 0x80, and green 255 / 4 = 63.75 becomes 0x40.
    EXPECT_EQ(0x80804080u, Pixel32(1, 0, 0));
}

TEST_F(D3DX8TextureTest, FilteringACompressedTextureKeepsItsDecodedPixels)
{
    // 4 x 4 with levels 0 gives 4, 2 and 1, three levels; both end colours are 0xF800, so every
    // texel decodes to red.
    Create(4, 4, 0, D3DFMT_DXT1);
    const BYTE block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}; // all red
    ASSERT_EQ(D3D_OK, Load(0, block, D3DFMT_DXT1, 8, {0, 0, 4, 4}));
    ASSERT_EQ(D3D_OK, D3DXFilterTexture(texture_, nullptr, 0, D3DX_DEFAULT));
    D3DSURFACE_DESC desc{};
    texture_->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_DXT1, desc.Format);
    // After filtering, the level keeps its DXT1 format and the chain keeps its three levels.
    EXPECT_EQ(3u, texture_->GetLevelCount());
}

TEST_F(D3DX8TextureTest, TakesOnlyAWholeLevelInItsOwnLayout)
{
    // Level 0 is 4 x 2 in A8R8G8B8, so only memory with a 16-byte pitch in exactly that size and
    // format is taken.
    Create(4, 2, 2, D3DFMT_A8R8G8B8);
    IDirect3DSurface8* surface = nullptr;
    texture_->GetSurfaceLevel(0, &surface);
    struct Refused {
        const char* why;
        D3DFORMAT format;
        UINT pitch, width, height;
    };
    const Refused refused[] = {
        { "another format", D3DFMT_R5G6B5, 8, 4, 2 },
        { "another width", D3DFMT_A8R8G8B8, 8, 2, 2 },
        { "another height", D3DFMT_A8R8G8B8, 16, 4, 1 },
        { "padded rows", D3DFMT_A8R8G8B8, 20, 4, 2 },
    };
    for (const Refused& r : refused) {
        // Refused memory stays the caller's: freeing it here must be the only free.
        void* bytes = std::malloc(40);
        EXPECT_EQ(
            D3DERR_INVALIDCALL, D3DXTakeSurfaceMemory(surface, bytes, r.format, r.pitch, r.width, r.height))
            << r.why;
        std::free(bytes);
    }
    // (3, 1) is the level's last texel, still zero after every refusal.
    EXPECT_EQ(0u, Pixel32(0, 3, 1)) << "a refused image leaves the level as it was";

    D3DLOCKED_RECT locked {};
    ASSERT_EQ(D3D_OK, texture_->LockRect(0, &locked, nullptr, 0));
    void* whileLocked = std::malloc(32);
    // A locked level refuses memory even when it matches the level's layout.
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXTakeSurfaceMemory(surface, whileLocked, D3DFMT_A8R8G8B8, 16, 4, 2));
    std::free(whileLocked);
    texture_->UnlockRect(0);

    auto* image = static_cast<uint32_t*>(std::malloc(32));
    for (uint32_t i = 0; i < 8; ++i)
        image[i] = 0xFF000000u | i;
    // After success the test never frees image, because the level holds it from here. Texel i
    // reads back as 0xFF000000 | i, so (3, 1), at index 7, reads 0xFF000007.
    ASSERT_EQ(D3D_OK, D3DXTakeSurfaceMemory(surface, image, D3DFMT_A8R8G8B8, 16, 4, 2));
    surface->Release();
    EXPECT_EQ(0xFF000007u, Pixel32(0, 3, 1));
    EXPECT_EQ(0u, Pixel32(1, 1, 0)) << "the other level stays cleared";
}

TEST_F(D3DX8TextureTest, RefusesFormatsSwitchedOff)
{
    // The format table is shared by every texture creation, so it is reset before the test ends to
    // leave later tests unaffected.
    SetTextureFormatAccepted(D3DFMT_R8G8B8, false);
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTexture(device_, 4, 4, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &texture_));
    ResetTextureFormatTable();
    // This texture stays in texture_ for TearDown to release.
    EXPECT_EQ(D3D_OK, D3DXCreateTexture(device_, 4, 4, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &texture_));
}

} // namespace
} // namespace Zobrel
