/*
 * Tests scene rendering against a recording Direct3D 8 device: draw order, placement, colour and
 * blend inheritance, scenes drawn into render-target textures, and the render state left behind
 * when a child throws. Each rectangle made by `Add` records into `drawn`, from its `afterDraw`,
 * the world and projection matrices, viewport, destination blend and the vertices of the device's
 * last call. `Frame` updates, loads resources, opens a frame and clears the recorded calls before
 * `Render`, so the recordings cover only that frame's drawing. SetUp creates the variable manager
 * and render system with an 800x600 viewport and projection; TearDown frees the root, checks for
 * leaked actors and destroys them in reverse order.
 */
#include "tests/Common/DirectX/DeviceFixture.h"
#include "tests/Common/Scene/SceneFixtures.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Scene/Scene.h"
#include "Common/Storage/VarManager.h"

#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>

using namespace Zobrel;
using namespace SceneTest;

namespace {

// What a rectangle found on the device when it drew.
struct Drawn {
    std::string name;
    D3DMATRIX world;
    D3DMATRIX projection;
    D3DVIEWPORT8 viewport;
    DWORD destinationBlend;
    std::vector<RecordedVertex> vertices;
};

// What the device draws through.
struct DrawingState {
    IDirect3DSurface8* target = nullptr;
    D3DMATRIX world {};
    D3DMATRIX view {};
    D3DMATRIX projection {};
    D3DVIEWPORT8 viewport {};
};

bool operator==(const DrawingState& a, const DrawingState& b)
{
    // Matrices and viewports are compared bit for bit with memcmp, and the target surface by
    // pointer, so only identical state counts as equal.
    return a.target == b.target && std::memcmp(&a.world, &b.world, sizeof a.world) == 0
        && std::memcmp(&a.view, &b.view, sizeof a.view) == 0
        && std::memcmp(&a.projection, &b.projection, sizeof a.projection) == 0
        && std::memcmp(&a.viewport, &b.viewport, sizeof a.viewport) == 0;
}

// googletest prints a DrawingState with this on failure; it shows only the translation and scale
// entries, so two states that differ elsewhere can print alike.
void PrintTo(const DrawingState& state, std::ostream* out)
{
    const D3DMATRIX& w = state.world;
    const D3DMATRIX& p = state.projection;
    const D3DVIEWPORT8& v = state.viewport;
    *out << "target " << state.target << ", world offset (" << w._41 << ", " << w._42
         << "), projection scale (" << p._11 << ", " << p._22 << ") offset (" << p._41 << ", " << p._42
         << "), viewport " << v.X << "," << v.Y << " " << v.Width << "x" << v.Height;
}

Vector2 Apply(const D3DMATRIX& m, float x, float y)
{
    // Treats (x, y, 1) as a row vector times rows 1, 2 and 4 of the matrix: a world with _41 = 200
    // and an identity scale maps (0, 0) to (200, 0).
    return Vector2(x * m._11 + y * m._21 + m._41, x * m._12 + y * m._22 + m._42);
}

class SceneRenderTest : public VandrilTest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        RegisterClassesForTests();
        SubSystemSingleton<VarManager>::Create();
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
        render = RenderSystem::GetInstance();
        render->SetViewport(IntVector2(0, 0), IntVector2(800, 600));
        render->SetProjection2d(0, 0, 800, 600);
    }
    void TearDown() override
    {
        // The root is freed first so its actors are gone before the live-actor check.
        root.reset();
        Actor::DeleteKilledActors();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0);
        SetFrameOpen(false);
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Destroy();
        SubSystemSingleton<VarManager>::Destroy();
        DeviceTest::TearDown();
    }

    // A rectangle that notes what it found on the device when it drew.
    TestRectangle* Add(Actor* parent, const std::string& name)
    {
        auto* rectangle = new TestRectangle();
        rectangle->SetName(name);
        // Compound, so tests can add more rectangles under this one.
        rectangle->SetCompound(true);
        rectangle->afterDraw = [this](const TestRectangle& drawer) {
            // The device's last call is the rectangle's own draw, because `afterDraw` runs right
            // after DrawAabb2d.
            Drawn note { drawer.GetName(), {}, {}, {}, 0, DecodeVertices(device->Calls().back()) };
            device->GetTransform(D3DTS_WORLD, &note.world);
            device->GetTransform(D3DTS_PROJECTION, &note.projection);
            device->GetViewport(&note.viewport);
            device->GetRenderState(D3DRS_DESTBLEND, &note.destinationBlend);
            drawn.push_back(note);
        };
        parent->GetActors().Add(rectangle);
        return rectangle;
    }
    void Frame()
    {
        root->SafeUpdate(0);
        root->LoadResources();
        render->BeginFrame();
        device->ClearCalls();
        root->Render();
        render->EndFrame();
    }
    DrawingState ReadDrawingState() const
    {
        DrawingState state;
        device->GetRenderTarget(&state.target);
        // GetRenderTarget adds a reference to the surface, which is released at once; only the
        // pointer is kept, for comparison.
        state.target->Release();
        device->GetTransform(D3DTS_WORLD, &state.world);
        device->GetTransform(D3DTS_VIEW, &state.view);
        device->GetTransform(D3DTS_PROJECTION, &state.projection);
        device->GetViewport(&state.viewport);
        return state;
    }
    std::vector<std::string> DrawnNames() const
    {
        std::vector<std::string> names;
        for (const Drawn& d : drawn)
            names.push_back(d.name);
        return names;
    }

    RenderSystem* render = nullptr;
    std::unique_ptr<Scene> root { new Scene() };
    std::vector<Drawn> drawn;
};

TEST_F(SceneRenderTest, FirstChildIsDrawnLastOnTop)
{
    Add(root.get(), "A");
    Add(root.get(), "B");
    Add(root.get(), "C");
    Add(root.get(), "hidden")->SetVisible(false);
    Add(root.get(), "ignored");
    // Index 4 is "ignored", so the hidden and the ignored rectangles both draw nothing.
    root->GetActors().SetIgnored(4, true);
    Frame();
    // Children draw in reverse order, so the first one ends up on top.
    EXPECT_EQ(DrawnNames(), (std::vector<std::string> { "C", "B", "A" }));
}

TEST_F(SceneRenderTest, RectangleLandsWhereItsPivotAndPositionPutIt)
{
    TestRectangle* rectangle = Add(root.get(), "R");
    rectangle->SetPivot(Vector2(0.5f, 0.5f));
    rectangle->SetSize(Vector2(100, 50));
    rectangle->SetPosition(Vector2(200, 100));
    Frame();
    ASSERT_EQ(drawn.size(), 1u);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const RecordedVertex& v : drawn[0].vertices) {
        const Vector2 p = Apply(drawn[0].world, v.x, v.y);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // A centre pivot on a 100x50 rectangle at (200, 100) spans 200 - 50 = 150 to 250 and 100 - 25
    // = 75 to 125.
    EXPECT_NEAR(minX, 150, 1e-3f);
    EXPECT_NEAR(minY, 75, 1e-3f);
    EXPECT_NEAR(maxX, 250, 1e-3f);
    EXPECT_NEAR(maxY, 125, 1e-3f);
    // The pushed world is popped again.
    D3DMATRIX world;
    device->GetTransform(D3DTS_WORLD, &world);
    // The world translation is back to 0 after the frame, so each rectangle's pushed transform was
    // popped.
    EXPECT_EQ(world._41, 0.0f);
}

TEST_F(SceneRenderTest, ColourIsModulatedAndBlendModeInherited)
{
    root->SetColor(0xFF808080);
    TestRectangle* outer = Add(root.get(), "outer");
    outer->SetBlendMode(BLEND_ADD);
    outer->SetColor(0x80FF0000);
    Add(outer, "inner");
    TestRectangle* own = Add(outer, "own");
    own->SetBlendMode(BLEND_MODULATE);
    Frame();
    // A parent draws before its children, and the children in reverse, so "own", added second,
    // comes before "inner".
    ASSERT_EQ(DrawnNames(), (std::vector<std::string> { "outer", "own", "inner" }));
    const Color outerColor = Color::Modulate(0xFF808080, 0x80FF0000);
    EXPECT_EQ(drawn[0].vertices[0].diffuse, outerColor.value);
    // "inner" has no colour of its own and gets the same modulated colour as "outer".
    EXPECT_EQ(drawn[2].vertices[0].diffuse, outerColor.value);
    EXPECT_EQ(drawn[0].destinationBlend, static_cast<DWORD>(D3DBLEND_ONE));
    // Additive blending gives a destination blend of ONE, and "inner" inherits it; "own" sets
    // modulate, which gives ZERO.
    EXPECT_EQ(drawn[2].destinationBlend, static_cast<DWORD>(D3DBLEND_ONE)); // inherited
    EXPECT_EQ(drawn[1].destinationBlend, static_cast<DWORD>(D3DBLEND_ZERO));
}

TEST_F(SceneRenderTest, SceneOnARenderTargetDrawsItsChildrenIntoTheTexture)
{
    auto* target = new Scene();
    target->SetSize(Vector2(128, 64));
    target->SetPosition(Vector2(300, 300));
    target->SetColor(0x80FFFFFF);
    root->GetActors().Add(target);
    TestRectangle* child = Add(target, "child");
    child->SetSize(Vector2(128, 64));
    Frame();
    // The render-target switches of a frame with no target scene form the baseline for the next
    // count.
    const size_t screenOnly = device->CallTexts("SetRenderTarget").size();
    drawn.clear();
    target->SetRenderTarget(RENDER_TARGET_A);
    Frame();

    ManagedTexture* texture = static_cast<ManagedTexture*>(target->GetTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), "#a");
    // The target is 256x256, so a 128x64 scene is scaled by 256 / 128 = 2 and 256 / 64 = 4.
    EXPECT_EQ(texture->GetScaleX(), 2.0f);
    EXPECT_EQ(texture->GetScaleY(), 4.0f);
    EXPECT_EQ(device->CallTexts("SetRenderTarget").size(), screenOnly + 2); // to the texture and back
    ASSERT_EQ(drawn.size(), 1u); // nothing where the scene itself stands
    EXPECT_EQ(drawn[0].viewport.Width, 256u);
    EXPECT_EQ(drawn[0].viewport.Height, 256u);
    // Neither the scene's placement nor its colour reach the texture.
    EXPECT_EQ(drawn[0].world._41, 0.0f);
    // The texture gets the child's own colour, not the scene's half-alpha 0x80FFFFFF modulated
    // into it.
    EXPECT_EQ(drawn[0].vertices[0].diffuse, 0xFFFFFFFFu);
    // (0, 0)-(128, 64) fills the whole target, up to the half-pixel shift of
    // pixel centres.
    const D3DMATRIX& p = drawn[0].projection;
    // One pixel spans 2 / 256 clip units on a 256-wide target, so half a pixel is 1 / 256.
    const float halfPixel = 1.0f / 256;
    // x runs from -1 at 0 to +1 at 128, and y flips, from +1 at 0 to -1 at 64.
    EXPECT_NEAR(0 * p._11 + p._41, -1.0f, halfPixel);
    EXPECT_NEAR(128 * p._11 + p._41, 1.0f, halfPixel);
    EXPECT_NEAR(0 * p._22 + p._42, 1.0f, halfPixel);
    EXPECT_NEAR(64 * p._22 + p._42, -1.0f, halfPixel);
    D3DVIEWPORT8 restored;
    device->GetViewport(&restored);
    EXPECT_EQ(restored.Width, 800u);
    EXPECT_EQ(restored.Height, 600u);

    // A new target lets go of the old texture; the next load takes the new one.
    EXPECT_EQ(texture->GetReferenceCount(), 1);
    target->SetRenderTarget(RENDER_TARGET_B);
    EXPECT_EQ(texture->GetReferenceCount(), 0);
    EXPECT_EQ(target->GetTexture(), nullptr);
    target->LoadResources();
    EXPECT_EQ(static_cast<ManagedTexture*>(target->GetTexture())->GetName(), "#b");
    target->UnloadResources();
    EXPECT_EQ(target->GetTexture(), nullptr);
}

// A script's error in a child's drawing leaves the render state as the scene
// found it: each stack holds what it held before, and the target texture is
// held by its scene alone.
TEST_F(SceneRenderTest, AFailingChildLeavesTheRenderStateAsTheTargetSceneFoundIt)
{
    auto* target = new Scene();
    target->SetSize(Vector2(128, 64));
    target->SetRenderTarget(RENDER_TARGET_A);
    root->GetActors().Add(target);
    Add(target, "failing")->afterDraw
        = [](const TestRectangle&) { throw std::runtime_error("drawing failed"); };
    root->SafeUpdate(0);
    root->LoadResources();
    render->BeginFrame();
    // The state right after BeginFrame, which the test must reach again once it undoes its own
    // pushes.
    const DrawingState outside = ReadDrawingState();
    // An entry of the test's own on each transform stack, under other values:
    // the pops after the failure must find these entries.
    render->PushTransform(true);
    render->PushTransform(false);
    render->SetViewport(IntVector2(10, 20), IntVector2(400, 300));
    render->SetProjection2d(0, 0, 400, 300);
    Matrix32 shift;
    // A world translation by (7, 9).
    shift._31 = 7;
    shift._32 = 9;
    render->MultiplyWorldTransform(shift);
    const DrawingState inside = ReadDrawingState();

    // The failing child is inside the target scene; after the throw, the state must equal
    // `inside`, so the scene popped only what it had pushed.
    EXPECT_THROW(root->Render(), std::runtime_error);
    EXPECT_EQ(ReadDrawingState(), inside);
    // Popping the test's own entries and resetting the viewport must give back `outside`, which
    // fails if the failed render left an entry of its own on either stack.
    render->PopTransform(false);
    render->PopTransform(true);
    render->SetViewport(IntVector2(0, 0), IntVector2(800, 600));
    EXPECT_EQ(ReadDrawingState(), outside);
    render->EndFrame();
    // After the failure, the target texture is held only by its scene.
    EXPECT_EQ(static_cast<ManagedTexture*>(target->GetTexture())->GetReferenceCount(), 1);
}

// Numbers outside the enumeration come from archives and scripts.
TEST_F(SceneRenderTest, UnknownRenderTargetNumberRendersToTheScreen)
{
    auto* target = new Scene();
    root->GetActors().Add(target);
    Add(target, "child");
    Frame();
    const size_t screenOnly = device->CallTexts("SetRenderTarget").size();
    // An out-of-range number such as 5 gets no texture and adds no render-target switches, and the
    // child still draws on screen.
    target->SetRenderTarget(static_cast<RenderTargetNumber>(5));
    Frame();
    EXPECT_EQ(target->GetTexture(), nullptr);
    EXPECT_EQ(device->CallTexts("SetRenderTarget").size(), screenOnly);
    // Two entries, one from each frame, because `drawn` is not cleared between them.
    EXPECT_EQ(drawn.size(), 2u);
    // A negative number also loads no texture.
    target->SetRenderTarget(static_cast<RenderTargetNumber>(-1));
    target->LoadResources();
    EXPECT_EQ(target->GetTexture(), nullptr);
}

} // namespace
