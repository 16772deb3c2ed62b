/*
 * Drives the DirectX render system against a recording device and checks the exact device calls,
 * render states and vertices it produces, as well as its fatal exits on misuse. SetUp selects the
 * recording Direct3D implementation, makes a canvas with its device current and builds the render
 * system. TearDown undoes this in reverse, then restores the OpenGL implementation and the texture
 * format table. Tests open a frame with Begin, then read draws back as call texts or decoded
 * vertices.
 */
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/Render/Texture.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/RecordingDevice.h"
#include "Platforms/Direct3D8/TextureFormatTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

using namespace Zobrel;
using testing::ElementsAre;

namespace {

// A device texture of an image padded to powers of two.
class DeviceTexture : public Texture {
public:
    DeviceTexture(IDirect3DDevice8* device, int width, int height, int textureWidth, int textureHeight,
                  DWORD usage = 0)
    {
        width_ = width;
        height_ = height;
        textureWidth_ = textureWidth;
        textureHeight_ = textureHeight;
        // A non-zero usage such as D3DUSAGE_RENDERTARGET puts the texture in the default pool;
        // zero puts it in the managed pool.
        device->CreateTexture(textureWidth, textureHeight, 1, usage, D3DFMT_A8R8G8B8,
                              usage ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &handle_);
    }
    ~DeviceTexture() override { handle_->Release(); }
    void* GetSystemHandle() override { return handle_; }

private:
    IDirect3DTexture8* handle_ = nullptr;
};

class DxRenderSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        SubSystemSingleton<VarManager>::Create();
        SelectDirect3DImplementation(Direct3DImplementation::Recording);
        // Created after the recording implementation is selected, and released before TearDown
        // selects OpenGL again.
        canvas.direct3D = Direct3DCreate8(D3D_SDK_VERSION);
        device = new RecordingDevice();
        canvas.device = device;
        wxWidgets::SetCurrentCanvas(&canvas);
        render = std::make_unique<wxWidgets::RenderSystem>();
    }
    void TearDown() override
    {
        // The render system goes first so it drops its textures and device before they are
        // released; textures go before the device they were made on.
        render.reset();
        textures.clear();
        SetFrameOpen(false);
        canvas.device = nullptr;
        wxWidgets::SetCurrentCanvas(nullptr);
        device->Release();
        canvas.direct3D->Release();
        canvas.direct3D = nullptr;
        SelectDirect3DImplementation(Direct3DImplementation::OpenGL);
        // Tests change accepted formats with SetTextureFormatAccepted; this puts the table back
        // for the next test.
        ResetTextureFormatTable();
        SubSystemSingleton<VarManager>::Destroy();
    }

    // A texture that outlives the render system, which may still hold it
    // when a test ends inside a frame.
    DeviceTexture& NewTexture(int width, int height, int textureWidth, int textureHeight, DWORD usage = 0)
    {
        // A deque keeps earlier references valid as more textures are added.
        return textures.emplace_back(device, width, height, textureWidth, textureHeight, usage);
    }

    // Opens a frame and forgets the calls so far.
    void Begin()
    {
        render->BeginFrame();
        device->ClearCalls();
    }
    // Texts such as DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, 24) give the primitive type, primitive
    // count and vertex stride in bytes.
    std::vector<std::string> Draws() const { return device->CallTexts("DrawPrimitiveUP"); }
    // Vertices of the draws since the last ClearCalls, in order.
    std::vector<std::vector<RecordedVertex>> DrawVertices() const
    {
        std::vector<std::vector<RecordedVertex>> draws;
        for (const RecordedCall& call : device->Calls())
            if (call.text.rfind("DrawPrimitiveUP", 0) == 0)
                draws.push_back(DecodeVertices(call));
        return draws;
    }
    std::vector<RecordedVertex> LastDrawVertices() const { return DrawVertices().back(); }
    D3DMATRIX World() const
    {
        D3DMATRIX world;
        device->GetTransform(D3DTS_WORLD, &world);
        return world;
    }

    wxWidgets::DxCanvas canvas;
    RecordingDevice* device = nullptr;
    std::deque<DeviceTexture> textures;
    std::unique_ptr<wxWidgets::RenderSystem> render;
};

TEST_F(DxRenderSystemTest, ResetSetsTheDefaultStatesInOrder)
{
    render->ResetRenderStates();
    const std::vector<std::string> calls = device->CallTexts();
    // Reset issues at least twenty calls. Only the first eight are pinned in order; the rest are
    // checked by kind.
    ASSERT_GE(calls.size(), 20u);
    EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 8),
                ElementsAre("SetRenderState(D3DRS_LIGHTING, 0)", "SetRenderState(D3DRS_ALPHABLENDENABLE, 1)",
                            "SetRenderState(D3DRS_ZENABLE, 0)", "SetRenderState(D3DRS_ZFUNC, 4)",
                            "SetRenderState(D3DRS_ZWRITEENABLE, 0)", "SetTextureStageState(0, D3DTSS_ALPHAOP, 4)",
                            "SetRenderState(D3DRS_CULLMODE, 1)", "SetRenderState(D3DRS_NORMALIZENORMALS, 1)"));
    // Each blend state is set exactly once during the reset.
    EXPECT_THAT(device->CallTexts("SetRenderState(D3DRS_SRCBLEND"), ElementsAre("SetRenderState(D3DRS_SRCBLEND, 5)"));
    EXPECT_THAT(device->CallTexts("SetRenderState(D3DRS_DESTBLEND"),
                ElementsAre("SetRenderState(D3DRS_DESTBLEND, 6)"));
    EXPECT_EQ(device->CallTexts("SetTextureStageState(1, D3DTSS_ADDRESSV, 3)").size(), 1u);
    // With the format table as TearDown leaves it, DXT1 is accepted and recorded as supported.
    EXPECT_EQ(VarManager::GetInstance()->GetAsInteger("Supports_S3TC_Compression"), 1);
}

TEST_F(DxRenderSystemTest, CompressionSupportFollowsTheDevicesDxt1Format)
{
    // Each reset asks again: a device made later may lack what an earlier had.
    for (const bool accepted : {false, true, false}) {
        SetTextureFormatAccepted(D3DFMT_DXT1, accepted);
        render->ResetRenderStates();
        EXPECT_EQ(VarManager::GetInstance()->GetAsInteger("Supports_S3TC_Compression"), accepted ? 1 : 0)
            << "DXT1 accepted: " << accepted;
    }
}

TEST_F(DxRenderSystemTest, BlendFactorsMapToDirect3D)
{
    const D3DBLEND expected[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,          D3DBLEND_SRCCOLOR,
                                 D3DBLEND_INVSRCCOLOR,  D3DBLEND_SRCALPHA,     D3DBLEND_INVSRCALPHA,
                                 D3DBLEND_DESTCOLOR,    D3DBLEND_INVDESTCOLOR, D3DBLEND_DESTALPHA,
                                 D3DBLEND_INVDESTALPHA};
    // Factors 0..9 are the BlendFactor values in the order of expected, read back as the device's
    // source blend.
    for (int factor = 0; factor < 10; ++factor) {
        device->ClearCalls();
        render->SetBlendFunc(static_cast<BlendFactor>(factor), BlendFactor_One);
        DWORD source = 0;
        device->GetRenderState(D3DRS_SRCBLEND, &source);
        EXPECT_EQ(source, DWORD(expected[factor])) << factor;
    }
}

TEST_F(DxRenderSystemTest, CircleSegmentsFollowTheRadius)
{
    Begin();
    // Outline radius 100 and fan radii 200 and 10 give 28, 32 and 12 segments. All use 16-byte
    // vertices without texture coordinates.
    render->DrawCircle2d({0, 0}, 100.0f, Color(0xFFFFFFFF));
    render->DrawGradientCircle2d({0, 0}, 200.0f, Color(0xFFFFFFFF), Color(0));
    render->DrawGradientCircle2d({0, 0}, 10.0f, Color(0xFFFFFFFF), Color(0));
    EXPECT_THAT(Draws(), ElementsAre("DrawPrimitiveUP(D3DPT_LINESTRIP, 28, 16)",
                                     "DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 32, 16)",
                                     "DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 12, 16)"));
    const auto fan = LastDrawVertices();
    // Twelve fan triangles take 14 vertices: the centre, then 13 rim points, the last repeating
    // the first. The centre has the inner colour and the rim the outer colour 0.
    ASSERT_EQ(fan.size(), 14u);
    EXPECT_EQ(fan[0].diffuse, 0xFFFFFFFFu);
    EXPECT_NEAR(fan[1].x, 10.0f, 0.01f);
    EXPECT_NEAR(fan[13].x, fan[1].x, 0.0001f); // closes on the first rim point
    EXPECT_EQ(fan[13].diffuse, 0u);
    // Each DrawPrimitiveUP counts once.
    EXPECT_EQ(render->GetDrawCallCount(), 3);
}

TEST_F(DxRenderSystemTest, VectorIsAThickLineWithRoundEnds)
{
    Begin();
    render->DrawVector2d({0, 0}, {10, 0}, Color(0xFF0000FF), Color(0xFF00FF00), 4.0f);
    // Even a zero-length vector draws its strip and both end discs.
    render->DrawVector2d({5, 5}, {5, 5}, Color(0xFFFFFFFF), Color(0xFFFFFFFF), 2.0f);
    // Two vectors make three draws each: the strip, then a disc at each end.
    ASSERT_EQ(Draws().size(), 6u);
    EXPECT_EQ(Draws()[0], "DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, 16)");
    const auto strip = DrawVertices()[0];
    ASSERT_EQ(strip.size(), 4u);
    // Thickness 4 puts the strip 2 to either side along y; its far end takes the end colour.
    EXPECT_NEAR(strip[0].y, -2.0f, 0.01f);
    EXPECT_NEAR(strip[1].y, 2.0f, 0.01f);
    EXPECT_EQ(strip[2].diffuse, 0xFF00FF00u);
}

TEST_F(DxRenderSystemTest, TexturedRectScalesCoordinatesIntoThePaddedTexture)
{
    DeviceTexture& image = NewTexture(300, 200, 512, 256);
    Begin();
    render->DrawTexturedRect2d(&image, {10, 20}, {40, 60}, Vector2(0, 0), Vector2(1, 1), 0.0f, {1, 1},
                               Color(0x80FFFFFF), TextureCombine_VertexAlpha);
    EXPECT_THAT(Draws(), ElementsAre("DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, 24)"));
    const auto quad = LastDrawVertices();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(quad[2].x, 40.0f);
    EXPECT_EQ(quad[2].y, 60.0f);
    // Texture coordinate 1 maps to the image's edge inside the padding: 300/512 = 0.5859 and
    // 200/256 = 0.78125.
    EXPECT_FLOAT_EQ(quad[2].texture[0][0], 300.0f / 512);
    EXPECT_FLOAT_EQ(quad[2].texture[0][1], 200.0f / 256);
    EXPECT_EQ(quad[0].diffuse, 0x80FFFFFFu);
    // Corners are placed on the CPU, so no transform is set.
    EXPECT_EQ(device->CallTexts("SetTransform").size(), 0u);

    // The combine mode holds for the draw only.
    const auto alphaOps = device->CallTexts("SetTextureStageState(0, D3DTSS_ALPHAOP");
    // The first value holds during the draw. The second puts back 4, the value the reset sets.
    EXPECT_THAT(alphaOps, ElementsAre("SetTextureStageState(0, D3DTSS_ALPHAOP, 3)",
                                      "SetTextureStageState(0, D3DTSS_ALPHAOP, 4)"));
}

TEST_F(DxRenderSystemTest, TurnedRectTurnsItsCornersAboutItsCentre)
{
    DeviceTexture& image = NewTexture(16, 16, 16, 16);
    Begin();
    const D3DMATRIX before = World();
    // This overload takes no texture coordinates; the quad still starts at u 0.
    render->DrawTexturedRect2d(&image, {0, 0}, {20, 10}, 90.0f, {2, 1}, Color(0xFFFFFFFF), 0);
    EXPECT_EQ(device->CallTexts("SetTransform").size(), 0u);
    const D3DMATRIX after = World();
    // The world matrix is untouched because the turn is applied to the vertices.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // The corner (0, 0) is (-20, -5) from the centre (10, 5) once scaled,
    // and (5, -20) from it once turned.
    const auto quad = LastDrawVertices();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_NEAR(quad[0].x, 15.0f, 1e-4);
    EXPECT_NEAR(quad[0].y, -15.0f, 1e-4);
    // Corner (20, 10) is offset (10, 5), scaled to (20, 5) and turned to (-5, 20), so it lands at
    // (5, 25).
    EXPECT_NEAR(quad[2].x, 5.0f, 1e-4);
    EXPECT_NEAR(quad[2].y, 25.0f, 1e-4);
    EXPECT_EQ(quad[0].texture[0][0], 0.0f);
}

TEST_F(DxRenderSystemTest, BatchedRectsAreTriangleListsOfTheSeparateQuadsUpToABoundPerDraw)
{
    DeviceTexture& image = NewTexture(300, 200, 512, 256);
    // A turned, scaled rect over part of the texture; its single fan draw is the reference for the
    // batched copy.
    const TexturedRect turned { { 10, 20 }, { 40, 60 }, { 0.25f, 0 }, { 1, 1 }, 30.0f, { 2, 1 },
        Color(0x80FFFFFF) };
    Begin();
    render->DrawTexturedRect2d(&image, turned.min, turned.max, turned.texMin, turned.texMax, turned.rotation,
        turned.scale, turned.color, TextureCombine_VertexAlpha);
    const auto fan = LastDrawVertices();

    // One more rectangle than a draw holds.
    std::vector<TexturedRect> rects(
        4097, TexturedRect { { 0, 0 }, { 8, 8 }, { 0, 0 }, { 1, 1 }, 0.0f, { 1, 1 }, Color(0xFFFFFFFF) });
    rects.back() = turned;
    device->ClearCalls();
    const int drawsBefore = render->GetDrawCallCount();
    // A count of zero draws nothing.
    render->DrawTexturedRects2d(&image, rects.data(), 0, TextureCombine_VertexAlpha);
    EXPECT_TRUE(Draws().empty());
    render->DrawTexturedRects2d(
        &image, rects.data(), static_cast<int>(rects.size()), TextureCombine_VertexAlpha);
    EXPECT_THAT(Draws(),
        ElementsAre(
            "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 8192, 24)", "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, 24)"));
    EXPECT_EQ(render->GetDrawCallCount() - drawsBefore, 2);
    // The two triangles of the fan, corner for corner.
    const auto list = LastDrawVertices();
    ASSERT_EQ(list.size(), 6u);
    // Each quad becomes triangles (0, 1, 2) and (0, 2, 3) of its fan corners, with equal
    // positions, colours and texture coordinates.
    const int fanCorner[6] = { 0, 1, 2, 0, 2, 3 };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].x, fan[fanCorner[i]].x);
        EXPECT_EQ(list[i].y, fan[fanCorner[i]].y);
        EXPECT_EQ(list[i].diffuse, fan[fanCorner[i]].diffuse);
        EXPECT_EQ(list[i].texture[0][0], fan[fanCorner[i]].texture[0][0]);
        EXPECT_EQ(list[i].texture[0][1], fan[fanCorner[i]].texture[0][1]);
    }
    // The combine mode holds for the batch only.
    EXPECT_THAT(device->CallTexts("SetTextureStageState(0, D3DTSS_ALPHAOP"),
        ElementsAre(
            "SetTextureStageState(0, D3DTSS_ALPHAOP, 3)", "SetTextureStageState(0, D3DTSS_ALPHAOP, 4)"));
}

TEST_F(DxRenderSystemTest, AmbientLightDropsAlpha)
{
    // Alpha 0x80 is cleared from the ambient colour, leaving 0x00FF0000.
    render->SetAmbientColor(Color(0x80FF0000));
    DWORD ambient = 0;
    device->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0x00FF0000u);
}

TEST_F(DxRenderSystemTest, CombineModesSetBothStages)
{
    render->SetTextureCombineMode(TextureCombine_ModulateSecond);
    // A combine mode issues twelve device calls.
    EXPECT_EQ(device->CallTexts().size(), 12u);
    DWORD op = 0;
    device->GetTextureStageState(1, D3DTSS_ALPHAOP, &op);
    EXPECT_EQ(op, DWORD(D3DTOP_MODULATE));
    render->SetTextureCombineMode(TextureCombine_AddSecond);
    device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, DWORD(D3DTOP_ADD));
    device->GetTextureStageState(1, D3DTSS_ALPHAOP, &op);
    EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));
    // VertexColor takes stage 0's second argument and disables stage 1.
    render->SetTextureCombineMode(TextureCombine_VertexColor);
    device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, DWORD(D3DTOP_SELECTARG2));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));
}

TEST_F(DxRenderSystemTest, TransformStacksRestoreWhatTheyKept)
{
    render->SetViewport({0, 0}, {800, 600});
    render->SetProjection2d(0, 0, 800, 600);
    Matrix32 move;
    // A Matrix32's third row is its translation; it lands in the world matrix's fourth row as _41.
    move._31 = 5;
    // PushTransform(false) keeps and restores the world transform. The second half shows that true
    // does the same for the projection.
    render->PushTransform(false);
    render->MultiplyWorldTransform(move);
    EXPECT_EQ(World()._41, 5.0f);
    render->PopTransform(false);
    EXPECT_EQ(World()._41, 0.0f);

    D3DMATRIX projection;
    device->GetTransform(D3DTS_PROJECTION, &projection);
    render->PushTransform(true);
    render->SetPerspectiveCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 60, 45, 1, 100, nullptr);
    render->PopTransform(true);
    D3DMATRIX restored;
    device->GetTransform(D3DTS_PROJECTION, &restored);
    EXPECT_EQ(std::memcmp(&projection, &restored, sizeof projection), 0);
}

TEST_F(DxRenderSystemTest, DestroyedInsideAFrameItLetsGoOfTheDevice)
{
    // AddRef then Release reports the current reference count and leaves it unchanged.
    const auto deviceReferences = [this] {
        device->AddRef();
        return device->Release();
    };
    const ULONG outsideFrames = deviceReferences();
    Begin();
    render->PushRenderTargetTexture(&NewTexture(64, 64, 64, 64, D3DUSAGE_RENDERTARGET));
    EXPECT_GT(deviceReferences(), outsideFrames) << "the frame's saved surfaces hold the device";
    // Destroying the render system mid-frame must give back the references its saved surfaces
    // hold.
    render.reset();
    EXPECT_EQ(deviceReferences(), outsideFrames);
}

TEST_F(DxRenderSystemTest, SecondRenderTargetPoppedReturnsToTheFirstWithoutClearing)
{
    DeviceTexture& first = NewTexture(64, 64, 64, 64, D3DUSAGE_RENDERTARGET);
    DeviceTexture& second = NewTexture(64, 64, 64, 64, D3DUSAGE_RENDERTARGET);
    Begin();
    render->PushRenderTargetTexture(&first);
    render->PushRenderTargetTexture(&second);
    // Each push clears its own target.
    EXPECT_EQ(device->CallTexts("Clear").size(), 2u);
    device->ClearCalls();
    // Popping back to the first target sets it again without clearing its contents.
    render->PopRenderTargetTexture();
    EXPECT_EQ(device->CallTexts("Clear").size(), 0u);
    EXPECT_EQ(device->CallTexts("SetRenderTarget").size(), 1u);
    render->PopRenderTargetTexture();
    render->EndFrame();
}

TEST_F(DxRenderSystemTest, BoundAndTargetTexturesStayReferenced)
{
    ManagedTexture image("image", std::make_unique<DeviceTexture>(device, 8, 8, 8, 8), nullptr);
    ManagedTexture target("#a", std::make_unique<DeviceTexture>(device, 64, 64, 64, 64, D3DUSAGE_RENDERTARGET),
                          nullptr);
    Begin();
    // The render system holds one reference on a bound texture; binding it again neither adds one
    // nor calls SetTexture.
    render->SetCurrentTexture(&image, 0);
    render->SetCurrentTexture(&image, 0);
    EXPECT_EQ(image.GetReferenceCount(), 1);
    EXPECT_EQ(device->CallTexts("SetTexture(0").size(), 1u); // binding the bound texture again does nothing
    render->SetCurrentTexture(nullptr, 0);
    EXPECT_EQ(image.GetReferenceCount(), 0);

    render->PushRenderTargetTexture(&target);
    // A pushed render target is referenced until it is popped.
    EXPECT_EQ(target.GetReferenceCount(), 1);
    render->PopRenderTargetTexture();
    EXPECT_EQ(target.GetReferenceCount(), 0);
    render->EndFrame();
}

TEST_F(DxRenderSystemTest, PageMeshDrawsBothSidesAndAShadowFadingAtTheBorder)
{
    DeviceTexture& front = NewTexture(8, 8, 8, 8);
    DeviceTexture& back = NewTexture(8, 8, 8, 8);
    // A 3 x 3 grid drawn as one strip over all nine points.
    std::vector<Vector3> points;
    std::vector<Vector2> uv;
    for (int i = 0; i < 9; ++i) {
        // Points lie at z 4; uv steps by 0.25 across and 0.5 down.
        points.push_back({float(i % 3), float(i / 3), 4.0f});
        uv.push_back({0.25f * float(i % 3), 0.5f * float(i / 3)});
    }
    const std::vector<unsigned short> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    Begin();
    render->DrawTurnablePageMesh(&front, &back, points.data(), uv.data(), indices.data(), indices.data(), 9, 2.0f,
                                 {1, 1}, 0.5f, Color(0x80000000), 3);
    // Nine indices make a strip of 7 triangles with 32-byte vertices. The front, the mirrored back
    // and the shadow are drawn, and the three count as one draw call.
    EXPECT_THAT(Draws(), ElementsAre("DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 7, 32)",
                                     "DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 7, 32)",
                                     "DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 7, 32)"));
    EXPECT_EQ(render->GetDrawCallCount(), 1);
    const auto draws = DrawVertices();
    // Point 1 at z 4 comes out at z 2, that is 4 over the 2.0 argument, with u 0.25 on the front.
    EXPECT_EQ(draws[0][1].z, 2.0f);
    EXPECT_EQ(draws[0][1].texture[0][0], 0.25f);
    EXPECT_EQ(draws[1][1].texture[0][0], 0.75f); // the back is mirrored
    EXPECT_EQ(draws[2][4].x, 2.0f + 1.0f);      // shadow offset times |z / divisor|
    // The shadow's z is 2.5, 0.5 more than the page's 2.
    EXPECT_EQ(draws[2][4].z, 2.5f);
    EXPECT_EQ(draws[2][4].diffuse, 0x80000000u); // inside the grid
    EXPECT_EQ(draws[2][1].diffuse, 0x00000000u); // on its border
    // Afterwards depth testing is off and culling is none.
    DWORD depth = 1, cull = 0;
    device->GetRenderState(D3DRS_ZENABLE, &depth);
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(depth, 0u);
    EXPECT_EQ(cull, DWORD(D3DCULL_NONE));
}

TEST_F(DxRenderSystemTest, ViewportDepthRangeAndClipRectangle)
{
    render->SetViewport({10, 20}, {320, 240});
    render->SetDepthRange(0.25f, 0.75f);
    IntVector2 position, size;
    // The viewport reads back as set, and the depth range lands in MinZ and MaxZ of the device
    // viewport.
    render->GetViewport(position, size);
    EXPECT_EQ(position, IntVector2(10, 20));
    EXPECT_EQ(size, IntVector2(320, 240));
    D3DVIEWPORT8 viewport {};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.MinZ, 0.25f);
    EXPECT_EQ(viewport.MaxZ, 0.75f);

    device->ClearCalls();
    // A clip rectangle is made with three depth states followed by two Clear calls.
    render->SetClipRect({5, 5}, {50, 40});
    const auto calls = device->CallTexts();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 3),
                ElementsAre("SetRenderState(D3DRS_ZWRITEENABLE, 0)", "SetRenderState(D3DRS_ZENABLE, 1)",
                            "SetRenderState(D3DRS_ZFUNC, 2)"));
    EXPECT_EQ(calls[3].rfind("Clear(", 0), 0u);
    EXPECT_EQ(calls[4].rfind("Clear(", 0), 0u);
}

TEST_F(DxRenderSystemTest, CameraPlacedWithAFlipMirrorsThePicture)
{
    render->SetViewport({0, 0}, {800, 600});
    render->SetProjection2d(0, 0, 800, 600);
    Matrix32 placement;
    // An identity placement leaves the picture unmirrored; negating _11 flips it.
    render->SetPerspectiveCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 60, 45, 1, 100, &placement);
    EXPECT_FALSE(render->IsMirrored());
    placement._11 = -1;
    render->SetPerspectiveCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 60, 45, 1, 100, &placement);
    EXPECT_TRUE(render->IsMirrored());
    // Mirroring is saved with the projection: a pushed 2D projection clears it and the pop brings
    // it back.
    render->PushTransform(true);
    render->SetProjection2d(0, 0, 800, 600);
    EXPECT_FALSE(render->IsMirrored());
    render->PopTransform(true);
    EXPECT_TRUE(render->IsMirrored());
}

TEST_F(DxRenderSystemTest, LinesAreDrawnPairByPair)
{
    const Vector2 points[4] = {{0, 0}, {10, 0}, {0, 5}, {10, 5}};
    Begin();
    // Points pair up as (0,0)-(10,0) and (0,5)-(10,5). Draw 3 is the second line's strip, and its
    // first vertex sits half the width 2 below y 5.
    render->DrawLines2d(points, 4, 2.0f, Color(0xFF00FF00));
    // Each line is a strip and two discs.
    EXPECT_EQ(Draws().size(), 6u);
    EXPECT_EQ(DrawVertices()[3][0].y, 5.0f - 1.0f);
}

using DxRenderSystemDeathTest = DxRenderSystemTest;

TEST_F(DxRenderSystemDeathTest, FrameBracketsMustPair)
{
    render->BeginFrame();
    // The death test's child panics. The parent's frame stays open, so EndFrame closes it and a
    // second EndFrame must panic.
    EXPECT_EXIT(render->BeginFrame(), testing::ExitedWithCode(1), "Panic error");
    render->EndFrame();
    EXPECT_EXIT(render->EndFrame(), testing::ExitedWithCode(1), "Panic error");
}

TEST_F(DxRenderSystemDeathTest, FailedDrawNamesTheOperation)
{
    Begin();
    // Only the next DrawPrimitiveUP fails; the fatal message names the method and the error.
    device->FailNext("DrawPrimitiveUP", D3DERR_INVALIDCALL);
    EXPECT_EXIT(render->DrawAabb2d({0, 0}, {1, 1}, Color(0xFFFFFFFF), true), testing::ExitedWithCode(1),
                "Failed to Zobrel::wxWidgets::RenderSystem::DrawAabb2d. \nDirectX Error: D3DERR_INVALIDCALL");
}

TEST_F(DxRenderSystemDeathTest, InvalidBlendFactorIsFatal)
{
    // 12 lies outside the ten mapped factors.
    EXPECT_EXIT(render->SetBlendFunc(static_cast<BlendFactor>(12), BlendFactor_One), testing::ExitedWithCode(1),
                "Zobrel::GetD3DBlendFactor: Invalid blend factor 12");
}

TEST_F(DxRenderSystemDeathTest, OversizedVertexListsAreRefused)
{
    Begin();
    std::vector<Vector2> points(101);
    // 101 vertices exceed the limit of 100. The exit comes from that check, before the null
    // textures are used.
    EXPECT_EXIT(render->DrawMaskedTriangleFans2d(nullptr, nullptr, points.data(), points.data(), points.data(), 101,
                                                 Color(0xFFFFFFFF)),
                testing::ExitedWithCode(1), "at most 100 vertices");
    std::vector<Vector3> mesh(10);
    std::vector<unsigned short> indices(2501);
    // 2501 indices exceed the limit of 2500.
    EXPECT_EXIT(render->DrawTurnablePageMesh(nullptr, nullptr, mesh.data(), points.data(), indices.data(),
                                             indices.data(), 2501, 1, {0, 0}, 0, Color(0), 3),
                testing::ExitedWithCode(1), "at most 2500 vertices");
}

} // namespace
