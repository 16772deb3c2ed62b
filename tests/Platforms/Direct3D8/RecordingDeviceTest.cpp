/*
 * Tests RecordingDevice, a Direct3D 8 device that keeps a text log of every call, and the
 * implementation switch behind Direct3DCreate8. Each test gets a fresh device from SetUp that
 * TearDown releases, so a test that replaces device_ must leave a live device there. The tests
 * cover the initial states, the order and content of the call log, the rule that draws need a
 * scene, injected failures, render and depth target handling, reset after device loss, index
 * bounds checks and resources that outlive their device.
 */
#include "Platforms/Direct3D8/D3DX8.h"
#include "Platforms/Direct3D8/RecordingDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace Zobrel {
namespace {

using testing::ElementsAre;

// Layout of XYZ|DIFFUSE|TEX1: three floats, a colour and two floats, which is 24 bytes. That size
// is the stride the log records for DrawPrimitiveUP.
struct TexturedVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

class RecordingDeviceTest : public testing::Test {
protected:
    void SetUp() override { device_ = new RecordingDevice(); }
    void TearDown() override { device_->Release(); }

    // Makes a single-level size×size render-target texture in the default pool, which the caller
    // must release. Being in the default pool is what blocks Reset in the reset test.
    IDirect3DTexture8* RenderTarget(UINT size = 64)
    {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(D3D_OK, device_->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                 D3DPOOL_DEFAULT, &texture));
        return texture;
    }

    RecordingDevice* device_ = nullptr;
};

TEST_F(RecordingDeviceTest, StartsWithTheDirect3DDefaultsTheEngineReliesOn)
{
    const std::pair<D3DRENDERSTATETYPE, DWORD> renderStates[] = {
        {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_FOGENABLE, FALSE},         {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_LOCALVIEWER, TRUE},      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}, {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}, {D3DRS_ZENABLE, D3DZB_FALSE},
    };
    for (const auto& [state, expected] : renderStates) {
        DWORD value = 0;
        ASSERT_EQ(D3D_OK, device_->GetRenderState(state, &value));
        EXPECT_EQ(expected, value) << state;
    }
    for (DWORD stage = 0; stage < 2; ++stage) {
        // index starts at 99 so that a call leaving it unwritten cannot pass as stage 0.
        DWORD index = 99, colourOp = 0;
        device_->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
        device_->GetTextureStageState(stage, D3DTSS_COLOROP, &colourOp);
        EXPECT_EQ(stage, index);
        EXPECT_EQ(stage == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE), colourOp);
    }
    D3DVIEWPORT8 viewport{};
    device_->GetViewport(&viewport);
    EXPECT_EQ(800u, viewport.Width);
    EXPECT_EQ(600u, viewport.Height);
}

TEST_F(RecordingDeviceTest, LogsStatesAndDrawsInOrderWithTheirVertices)
{
    const TexturedVertex quad[4] = {{0, 0, 0, 0xFF102030, 0, 0},
                                    {10, 0, 0, 0xFF102030, 1, 0},
                                    {10, 10, 0, 0xFF102030, 1, 1},
                                    {0, 10, 0, 0xFF102030, 0, 1}};
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device_->BeginScene();
    ASSERT_EQ(D3D_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex)));
    device_->EndScene();

    // Render states and primitive types are logged by name, texture-stage values as numbers
    // (D3DTOP_SELECTARG2 is 3), and the FVF in hex: XYZ 0x002 | DIFFUSE 0x040 | TEX1 0x100 =
    // 0x142.
    EXPECT_THAT(device_->CallTexts(),
                ElementsAre("SetRenderState(D3DRS_ZENABLE, 0)", "SetTextureStageState(0, D3DTSS_COLOROP, 3)",
                            "SetVertexShader(0x00000142)", "BeginScene()", "DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, 24)",
                            "EndScene()"));
    // Entry 4 of the log is the DrawPrimitiveUP call. vertices[2] is the (10,10) corner, and
    // texture[0][1] is the v coordinate of its first texture set.
    const auto vertices = DecodeVertices(device_->Calls()[4]);
    ASSERT_EQ(4u, vertices.size());
    EXPECT_EQ(10.0f, vertices[2].x);
    EXPECT_EQ(10.0f, vertices[2].y);
    EXPECT_EQ(0xFF102030u, vertices[2].diffuse);
    EXPECT_EQ(1.0f, vertices[2].texture[0][1]);
}

// The device skips work for values it already has; the log must still show
// every call the engine made.
TEST_F(RecordingDeviceTest, LogsRepeatedStatesEveryTime)
{
    // The same three calls are issued twice, and all six must appear in the log in issue order.
    for (int round = 0; round < 2; ++round) {
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    }
    EXPECT_THAT(device_->CallTexts(),
                ElementsAre("SetRenderState(D3DRS_ZENABLE, 0)", "SetTextureStageState(1, D3DTSS_COLOROP, 1)",
                            "SetVertexShader(0x00000042)", "SetRenderState(D3DRS_ZENABLE, 0)",
                            "SetTextureStageState(1, D3DTSS_COLOROP, 1)", "SetVertexShader(0x00000042)"));
}

TEST_F(RecordingDeviceTest, RefusesDrawsOutsideAScene)
{
    const TexturedVertex quad[4] = {};
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // No BeginScene came first, so the draw is refused.
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof quad[0]));
}

TEST_F(RecordingDeviceTest, InjectedFailuresAnswerTheChosenCallsOnly)
{
    // The next two CreateTexture calls answer the injected error. D3DXCreateTexture reaches them
    // through the device, and the third call succeeds.
    device_->FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 2);
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, D3DXCreateTexture(device_, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, D3DXCreateTexture(device_, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    EXPECT_EQ("texture#1", device_->NameOf(texture));
    texture->Release();
}

TEST_F(RecordingDeviceTest, NullColourTargetKeepsTheCurrentOneAndNullDepthBindsNone)
{
    IDirect3DTexture8* target = RenderTarget();
    IDirect3DSurface8* level = nullptr;
    // GetSurfaceLevel adds a reference that is dropped at the end of the test.
    target->GetSurfaceLevel(0, &level);
    ASSERT_EQ(D3D_OK, device_->SetRenderTarget(level, nullptr));

    IDirect3DSurface8* depth = nullptr;
    // With a null depth argument no depth surface is bound: the getter answers NOTFOUND and writes
    // null.
    EXPECT_EQ(D3DERR_NOTFOUND, device_->GetDepthStencilSurface(&depth));
    EXPECT_EQ(nullptr, depth);
    D3DVIEWPORT8 viewport{};
    device_->GetViewport(&viewport);
    EXPECT_EQ(64u, viewport.Width) << "a new target resets the viewport to its size";

    IDirect3DSurface8* back = nullptr;
    device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    device_->SetRenderTarget(back, nullptr);
    // The depth variable is reused to receive the render target, which comes back with a reference
    // and is released next.
    device_->GetRenderTarget(&depth); // the back buffer again
    EXPECT_EQ(back, depth);
    depth->Release();
    IDirect3DSurface8* autoDepth = nullptr;
    // Moving to the texture level and back to the back buffer, both with null depth, still leaves
    // no depth surface bound.
    device_->SetRenderTarget(level, nullptr);
    device_->SetRenderTarget(back, nullptr);
    EXPECT_EQ(D3DERR_NOTFOUND, device_->GetDepthStencilSurface(&autoDepth));
    back->Release();
    level->Release();
    target->Release();
}

TEST_F(RecordingDeviceTest, ClearingDepthWithoutADepthSurfaceFails)
{
    IDirect3DTexture8* target = RenderTarget();
    IDirect3DSurface8* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    device_->SetRenderTarget(level, nullptr);
    // With no depth surface, a clear that includes D3DCLEAR_ZBUFFER is refused, while a
    // colour-only clear succeeds.
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.0f, 0));
    EXPECT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0));
    level->Release();
    target->Release();
}

TEST_F(RecordingDeviceTest, ResetWaitsUntilDefaultPoolResourcesAreReleased)
{
    IDirect3DTexture8* target = RenderTarget();
    IDirect3DTexture8* managed = nullptr;
    device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed);
    // In the DEVICELOST state Reset answers DEVICELOST. In DEVICENOTRESET it is refused while a
    // default-pool texture lives, and it succeeds once that is released, even with a managed
    // texture still alive.
    SimulateDeviceLost(device_, D3DERR_DEVICELOST);
    EXPECT_EQ(D3DERR_DEVICELOST, device_->TestCooperativeLevel());
    D3DPRESENT_PARAMETERS parameters = RecordingDevice::DefaultParameters(640, 480);
    EXPECT_EQ(D3DERR_DEVICELOST, device_->Reset(&parameters)) << "not yet resettable";

    SimulateDeviceLost(device_, D3DERR_DEVICENOTRESET);
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->Reset(&parameters)) << "a render target is still alive";
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device_->TestCooperativeLevel());

    target->Release();
    EXPECT_EQ(D3D_OK, device_->Reset(&parameters)) << "managed textures may stay";
    EXPECT_EQ(D3D_OK, device_->TestCooperativeLevel());
    D3DVIEWPORT8 viewport{};
    device_->GetViewport(&viewport);
    // After a successful Reset the viewport takes the new 640×480 back-buffer size.
    EXPECT_EQ(640u, viewport.Width);
    EXPECT_EQ(480u, viewport.Height);
    managed->Release();
}

TEST_F(RecordingDeviceTest, RefusesIndicesPointingPastTheVertexBuffer)
{
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    // Three 16-byte vertices (12 bytes XYZ plus 4 bytes colour) and three 16-bit indices.
    device_->CreateVertexBuffer(3 * 16, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &vertices);
    device_->CreateIndexBuffer(6, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices);
    BYTE* data = nullptr;
    indices->Lock(0, 6, &data, 0);
    const uint16_t triangle[3] = {0, 1, 3};
    std::memcpy(data, triangle, 6);
    indices->Unlock();
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device_->SetStreamSource(0, vertices, 16);
    device_->SetIndices(indices, 0);
    device_->BeginScene();
    // Index 3 points past vertex 2, the last one, so the draw is refused. Byte 4 is the low byte
    // of the third index on a little-endian machine, and setting it to 2 brings the index in
    // range.
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1));
    indices->Lock(0, 6, &data, 0);
    data[4] = 2;
    indices->Unlock();
    EXPECT_EQ(D3D_OK, device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1));
    device_->EndScene();
    // Stream and indices are unbound before the buffers are released.
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    vertices->Release();
    indices->Release();
}

TEST_F(RecordingDeviceTest, ResourcesOutliveTheirDevice)
{
    IDirect3DTexture8* texture = nullptr;
    device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    // The device goes away while the texture still holds a reference. A new device is stored so
    // TearDown has one to release.
    device_->Release();
    device_ = new RecordingDevice();
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    // Pitch 16 is 4 texels × 4 bytes of A8R8G8B8.
    EXPECT_EQ(16, locked.Pitch);
    texture->UnlockRect(0);
    texture->Release();
}

TEST(Direct3DCreate8Test, AnswersNothingWithAReasonWhenOpenGLIsUnavailable)
{
    // The implementation choice applies to every later Direct3DCreate8 call. Unavailable yields
    // null with a reason, Recording yields an object with an empty reason, and the test ends by
    // selecting OpenGL.
    SelectDirect3DImplementation(Direct3DImplementation::Unavailable);
    EXPECT_EQ(nullptr, Direct3DCreate8(D3D_SDK_VERSION));
    EXPECT_FALSE(Direct3DUnavailableReason().empty());
    SelectDirect3DImplementation(Direct3DImplementation::Recording);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d);
    EXPECT_EQ("", Direct3DUnavailableReason());
    D3DDISPLAYMODE mode{};
    d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    // Checks a windowed HAL device using the adapter's own display format for both formats.
    EXPECT_EQ(D3D_OK, d3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, mode.Format, TRUE));
    d3d->Release();
    SelectDirect3DImplementation(Direct3DImplementation::OpenGL);
}

} // namespace
} // namespace Zobrel
