// The model view over a model that logs its drawing calls: node list,
// camera choice, frames, render states, lights and ray tests.
#include "tests/Common/Actors/ActorFixtures.h"
#include "tests/Common/DirectX/LoggedModel.h"
#include "tests/Platforms/PowerVR/PodWriter.h"

#include "Common/Actors/ModelView.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/Render/TextureManager.h"
#include "Platforms/PowerVR/PodScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zobrel;
using namespace Zobrel::PowerVR;
using testing::ElementsAre;
using VandrilTest::LoggedModel;

namespace {

// Set each time the view creates a model, so Show can take the model just made. TearDown clears
// it.
LoggedModel* lastModel = nullptr;

// Installed as the model maker, so every model the view creates logs its drawing calls.
std::unique_ptr<Model> MakeLoggedModel()
{
    auto model = std::make_unique<LoggedModel>();
    lastModel = model.get();
    return model;
}

// A camera node at `position` looking down -z with y up.
PodNode CameraNode(const std::string& name, int index, Vector3 position)
{
    PodNode node = VandrilTest::MakeNode(name, index);
    node.positions.clear();
    // Rows x = (1,0,0), y = (0,0,1) and z = (0,-1,0), then the position. The comment above takes
    // this orientation as looking down -z with y up.
    node.matrices = { 1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, position.x, position.y, position.z, 1 };
    return node;
}

// Meshes A (untextured), B (textured), C (untextured): one triangle each,
// counter-clockwise seen from +z; then `lights` lights and cameras "Front"
// (looking at A's middle from z = 5) and "Away" (looking past everything).
PodScene ViewScene(int lights = 2, std::uint32_t frames = 11)
{
    PodScene scene;
    // A single triangle with corners (0,0), (1,0) and (0,1), shared by all three mesh nodes.
    scene.meshes.push_back(VandrilTest::MakeTriangleMesh({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }, { 0, 1, 2 }));
    scene.materials.resize(1);
    scene.materials[0].diffuseTexture = 0;
    scene.textures = { { "skin.png" } };
    // B sits at x = 50 and C at x = -50, so only A is in front of "Front" at (0.25, 0.25, 5).
    scene.nodes = { VandrilTest::MakeNode("A", 0), VandrilTest::MakeNode("B", 0, 0, { 50, 0, 0 }),
        VandrilTest::MakeNode("C", 0, -1, { -50, 0, 0 }) };
    scene.meshNodeCount = 3;
    for (int i = 0; i < lights; ++i) {
        scene.lights.emplace_back();
        scene.nodes.push_back(VandrilTest::MakeNode("L" + std::to_string(i), i));
    }
    scene.cameras.resize(2);
    scene.cameras[0].fov = 0.5f;
    scene.cameras[1].fov = 0.5f;
    scene.nodes.push_back(CameraNode("Front", 0, { 0.25f, 0.25f, 5 }));
    scene.nodes.push_back(CameraNode("Away", 1, { 100, 100, 5 }));
    // The frame count feeds the wrapping cases of FramesWrapIntoTheScene.
    scene.frameCount = frames;
    return scene;
}

class ModelViewTest : public ActorsTest::ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The previous maker is kept and put back in TearDown, so tests outside this fixture get
        // the usual models.
        previousMaker = SetModelMaker(MakeLoggedModel);
        view = new ModelView();
        view->SetSize({ 100, 100 });
        Root()->GetActors().Add(view);
        Root()->Update(0);
    }
    void TearDown() override
    {
        SetModelMaker(previousMaker);
        lastModel = nullptr;
        ActorTest::TearDown();
    }

    // Each scene gets a file of its own: the view keeps a model whose path
    // did not change.
    void Show(const PodScene& scene)
    {
        const std::string name = "view" + std::to_string(++shown) + ".pod";
        dir.WriteFile(name, VandrilTest::WritePod(scene));
        // Setting the path makes the view build its model at once through the maker, so lastModel
        // is already this scene's model.
        view->SetModelPath(name);
        ASSERT_NE(lastModel, nullptr);
        model = lastModel;
    }
    std::vector<std::string> NodeNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < view->GetNodeCount(); ++i)
            names.push_back(view->GetNodeName(view->GetNode(i)));
        return names;
    }
    // One frame of the view; the model's log of it.
    std::vector<std::string> Draw()
    {
        model->log.clear();
        BeginFrame();
        // The states a view expects to find: those of 2-D drawing.
        render->EnableDepthTest(false);
        render->EnableDepthWrite(false);
        render->EnableBlending(true);
        render->EnableLighting(false);
        // Calls made while preparing are cleared, so CallTexts later shows only the view's own
        // calls.
        device->ClearCalls();
        view->RenderInContext(RenderContext());
        EndFrame();
        return model->log;
    }
    bool Hits(Vector2 point)
    {
        // Set on every call because the view starts at Skip, which never hits.
        view->SetHitTestMethod(HIT_TEST_CONTENTS);
        return view->HitTestInContext(RenderContext(), point);
    }

    ModelView* view = nullptr;
    LoggedModel* model = nullptr;
    ModelMaker previousMaker = nullptr;
    int shown = 0;
};

TEST_F(ModelViewTest, NodesListUntexturedMeshesFirstThenLightsThenCameras)
{
    Show(ViewScene());
    // Untextured A and C come before textured B, then the lights, then the cameras, whatever the
    // file's order.
    EXPECT_THAT(NodeNames(), ElementsAre("A", "C", "B", "L0", "L1", "Front", "Away"));
    EXPECT_EQ(view->GetMeshNodeCount(), 3);
    EXPECT_EQ(view->GetLightNodeCount(), 2);
    EXPECT_EQ(view->GetCameraNodeCount(), 2);
    // The view has seven nodes, so index 7 is one past the end, and out-of-range indices give
    // null.
    EXPECT_EQ(view->GetNode(7), nullptr);
    EXPECT_EQ(view->GetNode(-1), nullptr);
    EXPECT_EQ(view->FindNode("B"), view->GetNode(2));
    EXPECT_EQ(view->FindNode("Nobody"), nullptr);

    // The copy goes right after its source, at 5, and counts as a light.
    PODNode* copy = view->DuplicateNode(view->FindNode("L1"));
    EXPECT_EQ(view->IndexOfNode(copy), 5);
    EXPECT_EQ(view->GetLightNodeCount(), 3);
    EXPECT_THAT(NodeNames(), ElementsAre("A", "C", "B", "L0", "L1", "L1", "Front", "Away"));
    // Deleting A moves every later node down one, so the copy is now at 4.
    view->DeleteNode(view->FindNode("A"));
    EXPECT_EQ(view->GetMeshNodeCount(), 2);
    EXPECT_EQ(view->IndexOfNode(copy), 4);

    view->FindNode("C")->flags = NODE_FLAG_DISABLED;
    // A reset rebuilds the list from the model, clearing flags set by script and leaving seven
    // nodes.
    view->ResetNodes();
    EXPECT_EQ(view->FindNode("C")->flags, 0u) << "a reset forgets script changes";
    EXPECT_EQ(view->GetNodeCount(), 7);
}

TEST_F(ModelViewTest, AFreshViewOrOneWithoutAFileIsEmpty)
{
    EXPECT_EQ(view->GetAmbientColor().value, 0x003C3C3Cu);
    EXPECT_EQ(view->GetHitTestMethod(), HIT_TEST_SKIP);
    EXPECT_EQ(view->GetDefaultSize(), Vector2(640, 480));
    // A path with no file gives no model and no nodes, yet does not count as a missing resource.
    view->SetModelPath("nothing.pod");
    EXPECT_EQ(view->GetModel(), nullptr);
    EXPECT_EQ(view->GetNodeCount(), 0);
    EXPECT_FALSE(Hits({ 50, 50 }));
    EXPECT_FALSE(view->IsResourceMissing());
}

TEST_F(ModelViewTest, TexturesAreHeldWithTheResourcesAndLetGoWithTheModel)
{
    WritePng("skin", 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
    Show(ViewScene());
    view->LoadResources();
    // Loading takes one reference on the texture, and asking IsResourceMissing adds none.
    ManagedTexture* skin = model->GetTexture(0);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetReferenceCount(), 1);
    EXPECT_FALSE(view->IsResourceMissing());
    EXPECT_EQ(skin->GetReferenceCount(), 1) << "asking keeps the loaded textures";

    PodScene other = ViewScene();
    other.textures[0].name = "missing.png";
    // Showing another model releases the old model's textures. Because this view had loaded
    // resources, the new model's texture is loaded too, even the one whose file is missing.
    Show(other);
    EXPECT_EQ(skin->GetReferenceCount(), 0) << "the old model's textures are let go";
    EXPECT_NE(model->GetTexture(0), nullptr) << "a view that showed textures shows the new model's";
    EXPECT_TRUE(view->IsResourceMissing());
    view->UnloadResources();
    EXPECT_TRUE(view->IsResourceMissing());
    EXPECT_EQ(model->GetTexture(0), nullptr) << "asking an unloaded view loads nothing for good";

    Show(ViewScene());
    view->LoadResources();
    // The view is detached from the root's list before this test deletes it.
    Root()->GetActors().Extract(view);
    delete view;
    view = nullptr;
    EXPECT_EQ(skin->GetReferenceCount(), 0) << "a deleted view holds no texture";
}

using ModelViewDeathTest = ModelViewTest;

TEST_F(ModelViewDeathTest, NodeOperationsNeedAModelAndAListedNode)
{
    PODNode stranger;
    // Each call must end the process with code 1 and "Panic error". The cases are a lookup before
    // any model, node operations on a node the view does not list, and a name for null.
    EXPECT_EXIT(view->FindNode("A"), testing::ExitedWithCode(1), "Panic error");
    Show(ViewScene());
    EXPECT_EXIT(view->DuplicateNode(&stranger), testing::ExitedWithCode(1), "Panic error");
    EXPECT_EXIT(view->DeleteNode(&stranger), testing::ExitedWithCode(1), "Panic error");
    EXPECT_EXIT(view->GetNodeName(nullptr), testing::ExitedWithCode(1), "Panic error");
}

TEST_F(ModelViewTest, FramesWrapIntoTheScene)
{
    struct Case {
        std::uint32_t frames;
        float asked;
        float drawn;
    } cases[] = {
        { 11, -3.0f, 0.0f },
        { 11, 12.5f, 2.5f },
        { 11, 4.0f, 4.0f },
        { 1, 0.5f, 0.0f },
        { 0, 7.0f, 7.0f },
    };
    // With 11 frames the cycle is 10 long, frames 0 to 10, so 12.5 wraps to 2.5 and -3 gives 0.
    // One frame always gives 0, and a scene without frames returns the value as asked.
    for (const Case& c : cases) {
        Show(ViewScene(2, c.frames));
        EXPECT_FLOAT_EQ(view->WrapFrame(c.asked), c.drawn) << c.frames << " frames, " << c.asked;
    }
    Show(ViewScene());
    // A is drawn at 12.5 wrapped to 2.5. C overrides the frame with -4 and is drawn at 0.
    view->SetFrame(12.5f);
    // Tags each logged draw with the scene's frame at the moment of drawing.
    model->describeDraw = [](const LoggedModel& drawn) { return " at " + std::to_string(drawn.GetScene()->GetFrame()); };
    view->FindNode("C")->flags = NODE_FLAG_OVERRIDE_FRAME;
    view->FindNode("C")->frame = -4.0f;
    EXPECT_THAT(Draw(), testing::IsSupersetOf({ "DrawMesh 0 at 2.500000", "DrawMesh 2 at 0.000000" }));
}

TEST_F(ModelViewTest, SplitFovGivesTheLongerSideTheWholeAngle)
{
    struct Case {
        Vector2 size;
        float horizontal;
        float vertical;
    } cases[] = {
        { { 200, 100 }, 60, 30 },
        { { 100, 200 }, 30, 60 },
        { { -200, 100 }, 60, 30 },
        { { 100, 100 }, 60, 60 },
    };
    // The longer side gets the whole 60 and the shorter one a share in proportion: 200 x 100 gives
    // 60 x 100 / 200 = 30. The sign of the size is ignored.
    for (const Case& c : cases) {
        float horizontal = 0.0f;
        float vertical = 0.0f;
        ModelView::SplitFov(60, c.size, horizontal, vertical);
        EXPECT_FLOAT_EQ(horizontal, c.horizontal) << c.size.x << " x " << c.size.y;
        EXPECT_FLOAT_EQ(vertical, c.vertical) << c.size.x << " x " << c.size.y;
    }
}

TEST_F(ModelViewTest, DrawsEnabledMeshesInListOrderUnderAtMostEightLights)
{
    // With ten lights and L1 disabled, nine are enabled. Only the first eight in list order fill
    // slots 0 to 7, and L9 is dropped. C is disabled, so A and B draw, and each filled slot is
    // disabled after the meshes.
    Show(ViewScene(10));
    view->FindNode("L1")->flags = NODE_FLAG_DISABLED;
    view->FindNode("C")->flags = NODE_FLAG_DISABLED;
    std::vector<std::string> expected { "BeginRender" };
    const int lightNodes[] = { 0, 2, 3, 4, 5, 6, 7, 8 }; // the ninth enabled light is left out
    for (int slot = 0; slot < 8; ++slot)
        expected.push_back("SetLight " + std::to_string(slot) + " " + std::to_string(lightNodes[slot]));
    expected.push_back("DrawMesh 0");
    expected.push_back("DrawMesh 1");
    for (int slot = 0; slot < 8; ++slot)
        expected.push_back("DisableLight " + std::to_string(slot));
    expected.push_back("EndRender");
    EXPECT_EQ(Draw(), expected);
}

TEST_F(ModelViewTest, RenderStatesFollowTheNodesAndAreSentOnChangeOnly)
{
    Show(ViewScene());
    // Tags each draw with depth test, depth write, blending and lighting as the device holds them
    // while drawing.
    model->describeDraw = [this](const LoggedModel&) {
        std::string states;
        for (D3DRENDERSTATETYPE state : { D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_LIGHTING }) {
            DWORD value = 0;
            device->GetRenderState(state, &value);
            states += " " + std::to_string(value);
        }
        return states;
    };
    view->FindNode("C")->blendMode = BLEND_ADD;
    view->FindNode("B")->flags = NODE_FLAG_NO_LIGHTING | NODE_FLAG_NO_DEPTH_TEST | NODE_FLAG_NO_BLENDING;
    // Drawing order is A, C, B. A keeps every state on. C's add mode turns depth write off, and
    // B's flags turn off depth test, blending and lighting.
    const std::vector<std::string> log = Draw();
    EXPECT_THAT(log, testing::IsSupersetOf({ "DrawMesh 0 1 1 1 1", "DrawMesh 2 1 0 1 1", "DrawMesh 1 0 1 0 0" }))
        << "depth test, depth write, blending, lighting: Add writes no depth";
    EXPECT_THAT(device->CallTexts("SetRenderState(D3DRS_ZENABLE"),
        ElementsAre("SetRenderState(D3DRS_ZENABLE, 1)", "SetRenderState(D3DRS_ZENABLE, 0)"))
        << "on for A and C, off for B, which leaves it as the view found it";
    // Depth write goes on for A, off for C, on again for B and off at the end, as the view found
    // it. Each value is sent only when it changes.
    EXPECT_THAT(device->CallTexts("SetRenderState(D3DRS_ZWRITEENABLE"),
        ElementsAre("SetRenderState(D3DRS_ZWRITEENABLE, 1)", "SetRenderState(D3DRS_ZWRITEENABLE, 0)",
            "SetRenderState(D3DRS_ZWRITEENABLE, 1)", "SetRenderState(D3DRS_ZWRITEENABLE, 0)"));
    DWORD blending = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
    EXPECT_EQ(blending, 1u) << "blending is set back on";
}

TEST_F(ModelViewTest, ADisabledNamedCameraGivesTheFirstEnabledOne)
{
    // Only the camera "Front" sees a mesh at the view's middle.
    Show(ViewScene());
    struct Case {
        const char* camera;
        bool frontDisabled;
        bool awayDisabled;
        bool hits;
    } cases[] = {
        { "", false, false, true },
        { "Away", false, false, false },
        { "Away", false, true, true },
        { "Front", true, false, false },
        { "Nobody", false, false, true },
        { "", true, true, false },
    };
    for (const Case& c : cases) {
        view->SetCamera(c.camera);
        view->FindNode("Front")->flags = c.frontDisabled ? NODE_FLAG_DISABLED : 0u;
        view->FindNode("Away")->flags = c.awayDisabled ? NODE_FLAG_DISABLED : 0u;
        EXPECT_EQ(Hits({ 50, 50 }), c.hits) << "camera '" << c.camera << "'" << (c.frontDisabled ? ", Front off" : "")
                                            << (c.awayDisabled ? ", Away off" : "");
    }
}

TEST_F(ModelViewTest, RayTestsFollowTheHitTestFlagsAndNodeTransforms)
{
    Show(ViewScene());
    view->SetHitTestMethod(HIT_TEST_SKIP);
    EXPECT_FALSE(view->HitTestInContext(RenderContext(), { 50, 50 })) << "the default Skip never hits";
    EXPECT_TRUE(Hits({ 50, 50 }));
    // Points on the view's edges and one just past the left edge miss.
    for (Vector2 outside : { Vector2(0, 50), Vector2(100, 50), Vector2(50, 100), Vector2(-1, 50) })
        EXPECT_FALSE(Hits(outside)) << outside.x << ", " << outside.y;

    PODNode* a = view->FindNode("A");
    // Disabled and no-hit-test nodes are skipped by ray tests unless the always-hit-test flag is
    // also set, which brings back even a disabled node.
    for (unsigned flags : { NODE_FLAG_DISABLED, NODE_FLAG_NO_HIT_TEST }) {
        a->flags = flags;
        EXPECT_FALSE(Hits({ 50, 50 })) << flags;
        a->flags = flags | NODE_FLAG_ALWAYS_HIT_TEST;
        EXPECT_TRUE(Hits({ 50, 50 })) << flags;
    }
    a->flags = 0;
    // Moving A by 10 takes it out from under the ray. Moving the camera by the same amount brings
    // it back, so rays follow both node transforms.
    a->transform.MakeTranslation(10, 0, 0);
    EXPECT_FALSE(Hits({ 50, 50 }));
    view->FindNode("Front")->transform.MakeTranslation(10, 0, 0);
    EXPECT_TRUE(Hits({ 50, 50 })) << "camera and mesh moved alike";
}

} // namespace
