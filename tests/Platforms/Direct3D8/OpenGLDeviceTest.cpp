// Pixel tests of the OpenGL device under the test display.
#include "OpenGLTestWindow.h"

#include "tests/support/Display.h"

#include "Platforms/Direct3D8/OpenGL.h"
#include "Platforms/Direct3D8/TextureFormatTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Zobrel::Testing {
namespace {

class OpenGLDeviceTest : public OpenGLDeviceFixture {
protected:
    // Point filtering for both minification and magnification, so each pixel check sees one texel
    // and not a blend of neighbours.
    void UsePointSampling(DWORD stage = 0)
    {
        device_->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
        device_->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    }

    // GetBackBuffer adds a reference, so callers must release the surface.
    IDirect3DSurface8* BackBuffer()
    {
        IDirect3DSurface8* surface = nullptr;
        device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface);
        return surface;
    }
};

// Returns the byte at shift as a fraction of 255: shift 24 is alpha, 16 red, 8 green and 0 blue.
float Channel(uint32_t colour, int shift) { return float((colour >> shift) & 0xFF) / 255.0f; }

// Clamps red, green and blue to 0..1, rounds each to 0..255 and packs them into an opaque word;
// for example, {0.5, 0, 1} gives 127.5, rounded to 128, so 0xFF8000FF.
uint32_t Pack(const float rgb[3])
{
    uint32_t colour = 0xFF000000u;
    for (int i = 0; i < 3; ++i)
        colour |= uint32_t(std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f)) << (16 - 8 * i);
    return colour;
}

TEST_F(OpenGLDeviceTest, ClearsTheWholeTargetOrOneRectangle)
{
    ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0));
    // D3DRECT right and bottom are exclusive: (19, 29) is the last pixel inside, while (9, 12) and
    // (10, 30) fall just outside.
    const D3DRECT rect = {10, 12, 20, 30};
    ASSERT_EQ(D3D_OK, device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0));
    ExpectPixel(10, 12, 0xFF00FF00u, 0);
    ExpectPixel(19, 29, 0xFF00FF00u, 0);
    ExpectPixel(9, 12, 0xFFFF0000u, 0);
    ExpectPixel(10, 30, 0xFFFF0000u, 0);
    ExpectPixel(63, 63, 0xFFFF0000u, 0);
}

TEST_F(OpenGLDeviceTest, AOnePixelSpriteCoversExactlyOnePixel)
{
    // Linear filtering is on, yet the 1 x 1 and 2 x 1 rectangles must fill exactly their own
    // pixels, with every neighbour left black.
    const std::vector<uint32_t> white(4, 0xFFFFFFFFu);
    IDirect3DTexture8* texture = MakeTexture(2, 2, white);
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    DrawRect(5, 7, 6, 8, 0xFFFFFFFFu);
    DrawRect(20, 20, 22, 21, 0xFFFFFFFFu);
    ExpectPixel(5, 7, 0xFFFFFFFFu, 0);
    for (auto [x, y] : {std::pair{4, 7}, {6, 7}, {5, 6}, {5, 8}, {19, 20}, {22, 20}, {20, 21}})
        ExpectPixel(x, y, 0xFF000000u, 0);
    ExpectPixel(20, 20, 0xFFFFFFFFu, 0);
    ExpectPixel(21, 20, 0xFFFFFFFFu, 0);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(OpenGLDeviceTest, ADrawWithoutATextureShowsTheVertexColour)
{
    // No texture is bound, so the rectangle shows its vertex colour unchanged.
    DrawRect(0, 0, 10, 10, 0xFF336699u);
    ExpectPixel(5, 5, 0xFF336699u, 0);
}

TEST_F(OpenGLDeviceTest, BlendsWithEachFactorPair)
{
    // The cleared cell supplies the destination and the texture supplies the source, with alpha
    // 0x80, about 0.502.
    const uint32_t destination = 0xFF4080C0u, source = 0x80FF4020u;
    struct Pair {
        D3DBLEND source, destination;
    };
    const Pair pairs[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {D3DBLEND_DESTCOLOR, D3DBLEND_INVSRCALPHA}, {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},       {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR},
        {D3DBLEND_ONE, D3DBLEND_ZERO},             {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR},
        {D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA},
    };
    // Returns the factor for one channel; INVDESTALPHA falls to the default 0, which matches a
    // destination alpha of one.
    auto factor = [&](D3DBLEND blend, int channel) {
        const float s = Channel(source, channel), d = Channel(destination, channel), a = Channel(source, 24);
        switch (blend) {
        case D3DBLEND_ZERO: return 0.0f;
        case D3DBLEND_ONE: return 1.0f;
        case D3DBLEND_SRCCOLOR: return s;
        case D3DBLEND_INVSRCCOLOR: return 1 - s;
        case D3DBLEND_SRCALPHA: return a;
        case D3DBLEND_INVSRCALPHA: return 1 - a;
        case D3DBLEND_DESTCOLOR: return d;
        case D3DBLEND_INVDESTCOLOR: return 1 - d;
        case D3DBLEND_DESTALPHA: return 1.0f; // the back buffer has no alpha
        default: return 0.0f;
        }
    };
    IDirect3DTexture8* texture = MakeTexture(1, 1, {source});
    device_->SetTexture(0, texture);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    int x = 0;
    for (const Pair& pair : pairs) {
        // Each pair gets its own 4 x 4 cell, cleared to the destination colour right before
        // drawing, so earlier pairs leave no trace.
        const D3DRECT cell = {x, 0, x + 4, 4};
        device_->Clear(1, &cell, D3DCLEAR_TARGET, destination, 1.0f, 0);
        device_->SetRenderState(D3DRS_SRCBLEND, pair.source);
        device_->SetRenderState(D3DRS_DESTBLEND, pair.destination);
        DrawRect(float(x), 0, float(x + 4), 4, 0xFFFFFFFFu);
        float expected[3];
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            // Source times its factor plus destination times its factor. For SRCALPHA with
            // INVSRCALPHA, red is 1 x 0.502 + 0.251 x 0.498 = 0.627, which packs to 0xA0.
            expected[i] = Channel(source, shift) * factor(pair.source, shift)
                          + Channel(destination, shift) * factor(pair.destination, shift);
        }
        SCOPED_TRACE(testing::Message() << "blend " << pair.source << ", " << pair.destination);
        ExpectPixel(x + 1, 1, Pack(expected), 3);
        x += 4;
    }
    device_->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(OpenGLDeviceTest, CombinesBothStagesInEachModeTheRendererUses)
{
    // Stage 0 samples first and stage 1 samples second, while the vertex colour reaches stage 0 as
    // its second argument.
    const uint32_t first = 0x80804020u, second = 0x80406080u, vertex = 0xFFFFC080u;
    IDirect3DTexture8* texture0 = MakeTexture(1, 1, {first});
    IDirect3DTexture8* texture1 = MakeTexture(1, 1, {second});
    device_->SetTexture(0, texture0);
    device_->SetTexture(1, texture1);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    struct Mode {
        D3DTEXTUREOP colour0, alpha0, colour1, alpha1;
    };
    const Mode modes[] = {
        {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_DISABLE, D3DTOP_DISABLE},
        {D3DTOP_SELECTARG2, D3DTOP_MODULATE, D3DTOP_DISABLE, D3DTOP_DISABLE},
        {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_MODULATE},
        {D3DTOP_MODULATE, D3DTOP_SELECTARG2, D3DTOP_DISABLE, D3DTOP_DISABLE},
        {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_ADD, D3DTOP_DISABLE},
    };
    int x = 0;
    for (const Mode& mode : modes) {
        device_->SetTextureStageState(0, D3DTSS_COLOROP, mode.colour0);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, mode.alpha0);
        // Runs for stage 1 only, with its texture as the first argument and the stage 0 result as
        // the second.
        for (DWORD stage = 1; stage < 2; ++stage) {
            device_->SetTextureStageState(stage, D3DTSS_COLOROP, mode.colour1);
            device_->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device_->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
            device_->SetTextureStageState(stage, D3DTSS_ALPHAOP, mode.alpha1);
            device_->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            device_->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        }
        // Each vertex carries two texture coordinate sets, one for each stage, both spanning the 1
        // x 1 textures.
        const TwoSetVertex quad[4] = {{float(x), 0, 0, vertex, 0, 0, 0, 0},
                                      {float(x + 4), 0, 0, vertex, 1, 0, 1, 0},
                                      {float(x + 4), 4, 0, vertex, 1, 1, 1, 1},
                                      {float(x), 4, 0, vertex, 0, 1, 0, 1}};
        device_->SetVertexShader(TWO_SET_FORMAT);
        ASSERT_EQ(D3D_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TwoSetVertex)));

        // Stage 0 alpha is first times vertex, or the vertex alpha alone under SELECTARG2; stage 1
        // multiplies in second's alpha only when its alpha op is MODULATE.
        float rgb[3], alpha = Channel(first, 24) * Channel(vertex, 24);
        if (mode.alpha0 == D3DTOP_SELECTARG2)
            alpha = Channel(vertex, 24);
        if (mode.alpha1 == D3DTOP_MODULATE)
            alpha *= Channel(second, 24);
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            // In the first mode, red is 1 x 0.502 and then times alpha 0.502, giving 0.252, which
            // packs to 0x40; the whole pixel comes to 0xFF401808.
            rgb[i] = Channel(vertex, shift) * (mode.colour0 == D3DTOP_MODULATE ? Channel(first, shift) : 1.0f);
            if (mode.colour1 == D3DTOP_MODULATE)
                rgb[i] *= Channel(second, shift);
            if (mode.colour1 == D3DTOP_ADD)
                rgb[i] = std::min(1.0f, rgb[i] + Channel(second, shift));
            rgb[i] *= alpha; // blended over black
        }
        SCOPED_TRACE(testing::Message() << "mode at x " << x);
        ExpectPixel(x + 1, 1, Pack(rgb), 4);
        x += 4;
    }
    device_->SetTexture(0, nullptr);
    device_->SetTexture(1, nullptr);
    texture0->Release();
    texture1->Release();
}

TEST_F(OpenGLDeviceTest, RenderTargetsAreSampledTheRightWayUpAndKeepWinding)
{
    // A 32 x 32 render-target texture in the default pool, drawn into first and then sampled onto
    // the back buffer.
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT, &target));
    IDirect3DSurface8* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    ASSERT_EQ(D3D_OK, device_->SetRenderTarget(level, nullptr));
    SetPixelProjection(32, 32);
    // A blue background with a red band along the top and a green block at the bottom left; an
    // upside-down texture would swap the red and green on the back buffer.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    DrawRect(0, 0, 32, 8, 0xFFFF0000u);
    DrawRect(0, 24, 16, 32, 0xFF00FF00u);
    // Clockwise on screen (y down) survives counter-clockwise culling.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    const TexturedVertex clockwise[3] = {{16, 10, 0, 0xFFFFFFFFu, 0, 0}, {32, 10, 0, 0xFFFFFFFFu, 0, 0},
                                         {32, 20, 0, 0xFFFFFFFFu, 0, 0}};
    // The same triangle with two vertices swapped. Each version is drawn under the culling mode
    // that keeps it, so both must appear.
    const TexturedVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(TexturedVertex));
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(TexturedVertex));
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    IDirect3DSurface8* back = BackBuffer();
    device_->SetRenderTarget(back, nullptr);
    back->Release();
    level->Release();
    // Called without a size again for the back buffer.
    SetPixelProjection();
    device_->SetTexture(0, target);
    UsePointSampling();
    DrawRect(0, 0, 32, 32, 0xFFFFFFFFu);
    // (5, 2) red and (5, 28) green show that the texture is not flipped; (30, 12) lies inside the
    // white triangle and (18, 18) below it.
    ExpectPixel(5, 2, 0xFFFF0000u, 0);
    ExpectPixel(5, 28, 0xFF00FF00u, 0);
    ExpectPixel(25, 28, 0xFF0000FFu, 0);
    ExpectPixel(30, 12, 0xFFFFFFFFu, 0);
    ExpectPixel(18, 18, 0xFF0000FFu, 0);

    // The same triangles on the back buffer.
    device_->SetTexture(0, nullptr);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(TexturedVertex));
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // With y down, (16, 40), (32, 50), (32, 40) has negative signed area, the opposite sign to the
    // clockwise triangle, so it survives CW culling and whitens (30, 42).
    const TexturedVertex counterLow[3] = {{16, 40, 0, 0xFFFFFFFFu, 0, 0}, {32, 50, 0, 0xFFFFFFFFu, 0, 0},
                                          {32, 40, 0, 0xFFFFFFFFu, 0, 0}};
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counterLow, sizeof(TexturedVertex));
    ExpectPixel(30, 12, 0xFFFFFFFFu, 0);
    ExpectPixel(30, 42, 0xFFFFFFFFu, 0);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(TexturedVertex));
    device_->SetTexture(0, nullptr);
    target->Release();
}

TEST_F(OpenGLDeviceTest, ClipPlanesAreInWorldSpace)
{
    D3DXMATRIX view, world;
    D3DXMatrixTranslation(&view, 10, 0, 0);
    // Vertices move 5 in world space and 10 more in view space, so vertex x 15 is world x 20, on
    // the plane, and screen x 30.
    D3DXMatrixTranslation(&world, 5, 0, 0);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_WORLD, &world);
    const float plane[4] = {1, 0, 0, -20}; // keep world x >= 20, screen x >= 30
    ASSERT_EQ(D3D_OK, device_->SetClipPlane(0, plane));
    device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    DrawRect(0, 0, 64, 10, 0xFFFFFFFFu);
    // Pixel 28 is left of screen 30 and so clipped; pixel 14 lies left of where the rectangle
    // starts once it has moved by 15.
    ExpectPixel(28, 5, 0xFF000000u, 0);
    ExpectPixel(32, 5, 0xFFFFFFFFu, 0);
    ExpectPixel(14, 5, 0xFF000000u, 0);
    device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    DrawRect(0, 20, 64, 30, 0xFFFFFFFFu);
    // With the plane off, the second rectangle starts at screen 15, so pixel 16 turns white.
    ExpectPixel(16, 25, 0xFFFFFFFFu, 0);
}

TEST_F(OpenGLDeviceTest, SixteenBitDepthTestHidesFartherDraws)
{
    // LESSEQUAL lets an equal depth through; the LESS used later does not.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    auto drawAt = [&](float z, D3DCOLOR colour) {
        const TexturedVertex quad[4] = {{0, 0, z, colour, 0, 0}, {16, 0, z, colour, 0, 0},
                                        {16, 16, z, colour, 0, 0}, {0, 16, z, colour, 0, 0}};
        device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex));
    };
    drawAt(0.5f, 0xFFFF0000u);
    drawAt(0.7f, 0xFF00FF00u);
    ExpectPixel(8, 8, 0xFFFF0000u, 0);
    drawAt(0.3f, 0xFF0000FFu);
    ExpectPixel(8, 8, 0xFF0000FFu, 0);
    // Under LESS the white quad at the stored 0.3 fails, so blue stays until the depth clear to
    // 1.0 lets it through.
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    drawAt(0.3f, 0xFFFFFFFFu);
    ExpectPixel(8, 8, 0xFF0000FFu, 0);
    device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    drawAt(0.3f, 0xFFFFFFFFu);
    ExpectPixel(8, 8, 0xFFFFFFFFu, 0);

    // Without a depth surface nothing is tested, whatever the window has.
    IDirect3DSurface8* back = BackBuffer();
    device_->SetRenderTarget(back, nullptr);
    back->Release();
    drawAt(0.9f, 0xFF00FF00u);
    ExpectPixel(8, 8, 0xFF00FF00u, 0);
}

TEST_F(OpenGLDeviceTest, DrawsDxtTexturesWithTransparentTexels)
{
    if (!IsTextureFormatAccepted(D3DFMT_DXT1))
        GTEST_SKIP() << "the driver cannot upload S3TC";
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture));
    // c0 = red, c1 = blue (c0 > c1): rows pick colours 0, 1, 0, 1.
    const BYTE block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0x00, 0x55};
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    const RECT rect = {0, 0, 4, 4};
    ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromMemory(surface, nullptr, &rect, block, D3DFMT_DXT1, 8, nullptr, &rect,
                                                D3DX_FILTER_NONE, 0));
    surface->Release();
    device_->SetTexture(0, texture);
    UsePointSampling();
    DrawRect(0, 0, 4, 4, 0xFFFFFFFFu);
    // Point sampling takes one texel per pixel, so the rows alternate red and blue.
    ExpectPixel(2, 0, 0xFFFF0000u, 0);
    ExpectPixel(2, 1, 0xFF0000FFu, 0);
    ExpectPixel(2, 2, 0xFFFF0000u, 0);

    // The end colours have c0 <= c1 and every index is 3, so the whole block is transparent.
    const BYTE transparent[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    IDirect3DTexture8* holes = nullptr;
    D3DXCreateTexture(device_, 4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &holes);
    holes->GetSurfaceLevel(0, &surface);
    D3DXLoadSurfaceFromMemory(surface, nullptr, &rect, transparent, D3DFMT_DXT1, 8, nullptr, &rect, D3DX_FILTER_NONE, 0);
    surface->Release();
    device_->SetTexture(0, holes);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawRect(0, 0, 4, 4, 0xFFFFFFFFu);
    // With source-alpha blending the transparent texels add nothing, so the red drawn earlier
    // stays.
    ExpectPixel(2, 0, 0xFFFF0000u, 0);
    device_->SetTexture(0, nullptr);
    texture->Release();
    holes->Release();
}

TEST_F(OpenGLDeviceTest, SamplingStateFollowsTheStageNotTheTexture)
{
    IDirect3DTexture8* texture = MakeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
    device_->SetTexture(0, texture);
    UsePointSampling();
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    // Both rectangles map the 2 x 1 texture with the same extra argument 2; only the stage's U
    // addressing changes between them.
    DrawRect(0, 0, 8, 2, 0xFFFFFFFFu, 2);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    DrawRect(0, 4, 8, 6, 0xFFFFFFFFu, 2);
    // The checks fit u running from 0 to 2 across the eight pixels: pixel 5 at u 1.375 wraps to
    // red but clamps to green, and pixel 7 at 1.875 wraps to green.
    ExpectPixel(1, 0, 0xFFFF0000u, 0);
    ExpectPixel(5, 0, 0xFFFF0000u, 0);
    ExpectPixel(7, 0, 0xFF00FF00u, 0);
    ExpectPixel(1, 4, 0xFFFF0000u, 0);
    ExpectPixel(5, 4, 0xFF00FF00u, 0);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(OpenGLDeviceTest, UploadsOddWidthTwentyFourBitRows)
{
    IDirect3DTexture8* texture = nullptr;
    // Three 3-byte pixels make a 9-byte row, not padded to a multiple of four.
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 3, 2, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(9, locked.Pitch);
    // Bytes run blue, green, red, so row 0 is red, green, blue and row 1 is white, black, then
    // yellow from green and red at 255.
    const BYTE rows[2][9] = {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 0, 255, 255}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, rows[y], 9);
    texture->UnlockRect(0);
    device_->SetTexture(0, texture);
    UsePointSampling();
    DrawRect(0, 0, 3, 2, 0xFFFFFFFFu);
    ExpectPixel(0, 0, 0xFFFF0000u, 0);
    ExpectPixel(1, 0, 0xFF00FF00u, 0);
    ExpectPixel(2, 0, 0xFF0000FFu, 0);
    ExpectPixel(0, 1, 0xFFFFFFFFu, 0);
    ExpectPixel(2, 1, 0xFFFFFF00u, 0);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

// A movie rewrites part of its texture every frame: only the locked
// rectangles change on the device, frame after frame.
TEST_F(OpenGLDeviceTest, DiscardLocksChangeOnlyTheirRectangles)
{
    IDirect3DTexture8* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
    device_->SetTexture(0, texture);
    UsePointSampling();
    DrawRect(0, 0, 4, 4, 0xFFFFFFFFu);
    // Locks only area with DISCARD; pBits addresses the area's top-left texel and rows are Pitch
    // bytes apart.
    const auto fill = [&](RECT area, uint32_t colour) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, &area, D3DLOCK_DISCARD));
        for (LONG y = 0; y < area.bottom - area.top; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch),
                        area.right - area.left, colour);
        texture->UnlockRect(0);
    };
    fill(RECT{1, 1, 3, 3}, 0xFF00FF00u);
    DrawRect(0, 0, 4, 4, 0xFFFFFFFFu);
    ExpectPixel(0, 0, 0xFFFF0000u, 0);
    ExpectPixel(1, 1, 0xFF00FF00u, 0);
    ExpectPixel(2, 2, 0xFF00FF00u, 0);
    ExpectPixel(3, 2, 0xFFFF0000u, 0);
    fill(RECT{0, 0, 1, 1}, 0xFF0000FFu);
    fill(RECT{3, 3, 4, 4}, 0xFF0000FFu); // two locks before one draw
    DrawRect(0, 0, 4, 4, 0xFFFFFFFFu);
    ExpectPixel(0, 0, 0xFF0000FFu, 0);
    ExpectPixel(1, 1, 0xFF00FF00u, 0);
    ExpectPixel(3, 3, 0xFF0000FFu, 0);
    // (3, 0) lies outside every locked rectangle and keeps the first red.
    ExpectPixel(3, 0, 0xFFFF0000u, 0);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(OpenGLDeviceTest, TextureMatrixKeepsDirect3DsTwoCoordinateTranslation)
{
    IDirect3DTexture8* texture = MakeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
    device_->SetTexture(0, texture);
    UsePointSampling();
    D3DXMATRIX shift;
    D3DXMatrixIdentity(&shift);
    shift._31 = 0.5f; // u + 0.5, as the model renderer places atlas entries
    device_->SetTransform(D3DTS_TEXTURE0, &shift);
    // With COUNT2, Direct3D takes the translation of a two-coordinate transform from the third
    // row, so pixel 1 reaches the green texel only if that row is honoured.
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    DrawRect(0, 0, 8, 2, 0xFFFFFFFFu);
    ExpectPixel(1, 0, 0xFF00FF00u, 0);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    DrawRect(0, 4, 8, 6, 0xFFFFFFFFu);
    // Without the transform, pixel 1 samples the first texel, which is red.
    ExpectPixel(1, 4, 0xFFFF0000u, 0);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(OpenGLDeviceTest, WorldTransformsAgreeOnAndOffTheCpu)
{
    D3DXMATRIX rotation, back, there, world;
    D3DXMatrixTranslation(&back, -10, -10, 0);
    D3DXMatrixRotationZ(&rotation, 3.14159265f / 2);
    D3DXMatrixTranslation(&there, 30, 30, 0);
    // Row vectors compose left first: move by (-10, -10), turn a quarter, then move by (30, 30).
    // Corner (10, 10) goes to (0, 0) and then to (30, 30); corner (20, 12) goes to (10, 2), turns
    // to (-2, 10) and ends at (28, 40).
    world = back * rotation * there;
    device_->SetTransform(D3DTS_WORLD, &world);
    DrawRect(10, 10, 20, 12, 0xFFFF0000u); // turned into a 2 x 10 bar below (30, 30)
    // (29, 35) is inside the bar's columns 28 to 30 and rows 30 to 40; (35, 31) lies beside it.
    ExpectPixel(29, 35, 0xFFFF0000u, 0);
    ExpectPixel(35, 31, 0xFF000000u, 0);

    // With lighting the matrices go to OpenGL: a lit quad lands in the same place.
    struct LitVertex {
        float x, y, z, nx, ny, nz;
        D3DCOLOR colour;
    };
    const LitVertex quad[4] = {{10, 10, 0, 0, 0, 1, 0xFFFFFFFFu}, {20, 10, 0, 0, 0, 1, 0xFFFFFFFFu},
                               {20, 12, 0, 0, 0, 1, 0xFFFFFFFFu}, {10, 12, 0, 0, 0, 1, 0xFFFFFFFFu}};
    // The lit copy sits 10 further right, in columns 38 to 40.
    D3DXMatrixTranslation(&there, 40, 30, 0);
    world = back * rotation * there;
    device_->SetTransform(D3DTS_WORLD, &world);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0, 1, 0, 1};
    light.Direction = {0, 0, -1};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = {1, 1, 1, 1};
    device_->SetMaterial(&material);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    ASSERT_EQ(D3D_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(LitVertex)));
    // The normal points back along the light's direction, so full green diffuse times the white
    // material covers the bar.
    ExpectPixel(39, 35, 0xFF00FF00u, 2);
    ExpectPixel(45, 31, 0xFF000000u, 0);
}

// A window whose context turns up only later, like a canvas not yet shown.
class LateWindow final : public DeviceWindow {
public:
    // Keeps a reference to the real window, which must outlive this one; every call except context
    // activation passes straight through.
    explicit LateWindow(GlxWindow& real) : real_(real) {}
    ~LateWindow() override { DetachAll(); }
    // Activation fails until ready is set, whatever the real window could do.
    bool MakeContextCurrent() override { return ready && real_.MakeContextCurrent(); }
    void PresentFrame() override { real_.PresentFrame(); }
    void GetDrawableSize(int& width, int& height) const override { real_.GetDrawableSize(width, height); }
    bool ready = false;

private:
    GlxWindow& real_;
};

TEST_F(OpenGLDeviceTest, TexturesMadeBeforeTheContextExistsKeepTheirPixels)
{
    // Ends the fixture device's scene before a second device is made; the test reopens it at the
    // end.
    device_->EndScene();
    LateWindow late(*window_);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferCount = 1;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.hDeviceWindow = &late;
    parameters.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(D3D_OK, d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &late, 0, &parameters, &device));
    // After the swap, the fixture's MakeTexture, DrawRect and ExpectPixel act on the new device,
    // while the fixture's own device waits in device.
    std::swap(device, device_);
    IDirect3DTexture8* texture = MakeTexture(1, 1, {0xFF00FFFFu});
    // The new device needs the lighting and projection settings the fixture's draws rely on.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    SetPixelProjection();
    device_->BeginScene();
    device_->SetTexture(0, texture);
    DrawRect(0, 0, 8, 8, 0xFFFFFFFFu); // dropped: nothing to draw into yet
    late.ready = true;
    // Once ready, the clear and the second draw reach the window, and the texture shows pixels
    // given before the context existed.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    DrawRect(0, 0, 8, 8, 0xFFFFFFFFu);
    ExpectPixel(4, 4, 0xFF00FFFFu, 0);
    device_->EndScene();
    device_->SetTexture(0, nullptr);
    texture->Release();
    // Releases the borrowed device and restores the fixture's device inside a scene, as the test
    // found it.
    device_->Release();
    device_ = device;
    device_->BeginScene();
}

TEST_F(OpenGLDeviceTest, BufferDrawsShowWhatTheLastLockWrote)
{
    // Two triangles over pixels 0..10, drawn from a vertex and an index
    // buffer, then from the same buffers with new colours and positions.
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(D3D_OK, device_->CreateVertexBuffer(4 * sizeof(TexturedVertex), 0, TEXTURED_FORMAT, D3DPOOL_DEFAULT,
                                                  &vertices));
    // 12 bytes hold six 16-bit indices, the two triangles 0, 1, 2 and 0, 2, 3.
    ASSERT_EQ(D3D_OK, device_->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices));
    auto fill = [&](float x0, D3DCOLOR colour) {
        BYTE* data = nullptr;
        // Offset 0 with size 0 locks the whole vertex buffer, and each fill rewrites all four
        // vertices.
        vertices->Lock(0, 0, &data, 0);
        const TexturedVertex quad[4] = {{x0, 0, 0, colour, 0, 0}, {x0 + 10, 0, 0, colour, 1, 0},
                                        {x0 + 10, 10, 0, colour, 1, 1}, {x0, 10, 0, colour, 0, 1}};
        std::memcpy(data, quad, sizeof quad);
        vertices->Unlock();
    };
    BYTE* data = nullptr;
    indices->Lock(0, 12, &data, 0);
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(data, order, sizeof order);
    indices->Unlock();
    device_->SetStreamSource(0, vertices, sizeof(TexturedVertex));
    device_->SetIndices(indices, 0);

    fill(0, 0xFFFF0000u);
    EXPECT_EQ(D3D_OK, device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));
    ExpectPixel(5, 5, 0xFFFF0000u, 0);
    fill(20, 0xFF00FF00u);
    // The indexed draw and a plain fan over the same four vertices must both use the rewritten
    // positions and colour, not those of the first lock.
    EXPECT_EQ(D3D_OK, device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));
    EXPECT_EQ(D3D_OK, device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2));
    ExpectPixel(25, 5, 0xFF00FF00u, 0);
    DrawRect(40, 0, 50, 10, 0xFF0000FFu); // memory vertices again after buffer ones
    ExpectPixel(45, 5, 0xFF0000FFu, 0);

    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    vertices->Release();
    indices->Release();
}

// Begins the probe, opens a window with a context of its own as the toolkit
// would, and compares the first Direct3D object's caps with what that context
// offers: 0 when they agree, otherwise what went wrong on stderr.
int ProbeAheadAndCompareCaps()
{
    BeginProbingDirect3D();
    GlxWindow window(4, 4);
    if (!window.Valid() || !window.MakeContextCurrent()) {
        std::fprintf(stderr, "no window: %s\n", window.Error().c_str());
        return 2;
    }
    // The window's context is current, so this is its texture size limit, which the caps must
    // report as both maximum width and maximum height.
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) {
        std::fprintf(stderr, "no Direct3D: %s\n", Direct3DUnavailableReason().c_str());
        return 3;
    }
    D3DCAPS8 caps {};
    const HRESULT result = d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    // Released at once; the caps were already copied into caps.
    d3d->Release();
    if (result != D3D_OK || caps.MaxTextureWidth != DWORD(maxTextureSize)
        || caps.MaxTextureHeight != DWORD(maxTextureSize)) {
        // The exit code is 1 for a mismatch, 2 without a window and 3 without Direct3D, each with
        // its reason on stderr.
        std::fprintf(stderr, "caps %lu x %lu, the context's %d\n", static_cast<unsigned long>(caps.MaxTextureWidth),
                     static_cast<unsigned long>(caps.MaxTextureHeight), maxTextureSize);
        return 1;
    }
    return 0;
}

// The program begins the probe before the toolkit opens its own display;
// the first Direct3D object then reports what the window's context offers.
// A process of its own, where nothing has probed yet, takes that path.
TEST(Direct3DProbeTest, AProbeBegunAheadGivesTheFirstDirect3DObjectItsCaps)
{
    // Skipped when DISPLAY is unset, since the probe opens an X window.
    if (!std::getenv("DISPLAY"))
        VANDRIL_SKIP_WITHOUT_DISPLAY("no X display");
    // EXPECT_EXIT runs the probe in a child process and requires exit code 0; the empty pattern
    // accepts any stderr.
    EXPECT_EXIT(std::exit(ProbeAheadAndCompareCaps()), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Zobrel::Testing
