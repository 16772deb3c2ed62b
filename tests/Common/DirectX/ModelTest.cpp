// The device-free half of models: loading, textures, the drawing pass, CPU
// skinning and ray tests, through a model that logs its drawing calls.
#include "tests/Common/DirectX/DeviceFixture.h"
#include "tests/Common/DirectX/LoggedModel.h"
#include "tests/Common/Render/FontTestSupport.h"
#include "tests/Platforms/PowerVR/PodWriter.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/Render/Model.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/Bundle.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/PowerVR/PodScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zobrel;
using namespace Zobrel::PowerVR;
using testing::ElementsAre;

namespace {

using VandrilTest::LoggedModel;

// Turns a brace list into the index vector MakeTriangleMesh takes; faces are listed three indices
// per triangle.
std::vector<std::uint16_t> Faces(std::initializer_list<std::uint16_t> indices) { return indices; }

// One triangle in the plane z = 0, wound counter-clockwise as seen from +z.
PodScene TriangleScene()
{
    PodScene scene;
    scene.meshes.push_back(VandrilTest::MakeTriangleMesh({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }, Faces({ 0, 1, 2 })));
    scene.nodes.push_back(VandrilTest::MakeNode("Tri", 0));
    scene.meshNodeCount = 1;
    return scene;
}

// Starts VarManager before the device fixture and the render system after it, and stops them in
// the reverse order. TearDown gives the model's texture references back first, while the fixture's
// texture manager still exists.
class ModelTest : public VandrilTest::DeviceTest {
protected:
    void SetUp() override
    {
        SubSystemSingleton<VarManager>::Create();
        DeviceTest::SetUp();
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
    }
    void TearDown() override
    {
        model.ReleaseTextures();
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Destroy();
        DeviceTest::TearDown();
        SubSystemSingleton<VarManager>::Destroy();
    }

    // Serialises the scene with WritePod into the fixture's folder under the given path and loads
    // it back through the model, so every test goes through the real file reader.
    void Load(const PodScene& scene, const std::string& name = "models/scene.pod")
    {
        dir.WriteFile(name, VandrilTest::WritePod(scene));
        model.Load(name);
    }

    LoggedModel model;
};

TEST_F(ModelTest, ReadsTheSceneAndLooksUpItsTexturesAsPngBesideIt)
{
    PodScene scene = TriangleScene();
    for (const char* name : { "skin.tga", "plain", "sub/face.dds" })
        scene.textures.push_back({ name });
    // Atlas placements are found under the image's .png name only.
    dir.WriteFile("atlased/models/scene.pod", VandrilTest::WritePod(scene));
    dir.WriteFile("atlased/TextureAtlasInfo", "");
    // The reader ignores the empty stream and fills the table directly. It is installed only
    // around this one mount, so later mounts read no table.
    BundleSystem::SetAtlasTableReader([](Stream&, Bundle::AtlasTable& atlas) {
        atlas["models/skin.png"] = TextureAtlasEntry("atlas", 0.5f, 0.0f, 1.0f, 0.5f);
        atlas["models/plain.png"] = TextureAtlasEntry("atlas", 0.0f, 0.5f, 0.5f, 1.0f);
        atlas["models/sub/face.dds"] = TextureAtlasEntry("atlas", 0.0f, 0.0f, 0.5f, 0.5f);
    });
    bundles->MountDirectory(At("atlased"));
    BundleSystem::SetAtlasTableReader(nullptr);
    model.Load("models/scene.pod");
    ASSERT_NE(model.GetScene(), nullptr);
    EXPECT_EQ(model.GetScene()->nodes[0].name, "Tri");
    std::vector<std::string> placements;
    for (const TextureAtlasEntry& entry : model.GetTextureEntries())
        placements.push_back(entry.textureFile + " " + std::to_string(entry.u0) + " " + std::to_string(entry.v0));
    EXPECT_THAT(placements, ElementsAre("atlas 0.500000 0.000000", "atlas 0.000000 0.500000", "models/sub/face 0.000000 0.000000"));
}

// Cutting the written file to its first 100 bytes makes loading fail. The model still holds a
// scene, but one with no nodes; it names the file in the debug output and misses every ray, and a
// render pass logs only its begin and end.
TEST_F(ModelTest, ARefusedFileLeavesAnEmptySceneThatNeverHitsAndSaysWhy)
{
    dir.WriteFile("broken.pod", VandrilTest::WritePod(TriangleScene()).substr(0, 100));
    DebugCapture capture;
    model.Load("broken.pod");
    ASSERT_NE(model.GetScene(), nullptr);
    EXPECT_TRUE(model.GetScene()->nodes.empty());
    EXPECT_THAT(capture.Text(), testing::HasSubstr("broken.pod"));
    EXPECT_FALSE(model.HitTestAll({ 0.2f, 0.2f, 5 }, { 0, 0, -1 }));
    model.Render(0, Color(0xFFFFFFFF), Color(0));
    EXPECT_THAT(model.log, ElementsAre("BeginRender", "EndRender"));
}

// here.png exists and absent.png does not, so slot 1 gets the stub and the model reports a missing
// texture. A second LoadTextures leaves a filled slot alone. ReleaseTextures drops the reference
// and empties the slot but keeps both slots. Reading here after the release works because the
// manager keeps unreferenced textures cached, and reloading finds the same object.
TEST_F(ModelTest, TexturesLoadOncePerReleaseAndMissingImagesShowTheStub)
{
    PodScene scene = TriangleScene();
    scene.textures = { { "here.png" }, { "absent.png" } };
    dir.WriteFile("here.png", RenderTest::MakePng(4, 4));
    Load(scene, "scene.pod");
    model.LoadTextures();
    ManagedTexture* here = model.GetTexture(0);
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(here->GetReferenceCount(), 1);
    EXPECT_TRUE(model.IsTextureMissing());
    model.LoadTextures();
    EXPECT_EQ(here->GetReferenceCount(), 1) << "a loaded slot is not loaded again";
    model.ReleaseTextures();
    EXPECT_EQ(here->GetReferenceCount(), 0);
    EXPECT_EQ(model.GetTexture(0), nullptr);
    EXPECT_EQ(model.GetTextureSlotCount(), 2);
    model.LoadTextures();
    EXPECT_EQ(here->GetReferenceCount(), 1);
}

// Node Clear uses material 1, whose opacity texture marks it see-through; Solid uses material 0
// and Bare has none. The ten light nodes follow the three mesh nodes. Only the first eight lights
// are set, one per device light. The expected draws put Solid (1) and Bare (2) before Clear (0),
// and all eight device lights are disabled afterwards.
TEST_F(ModelTest, ThePassUsesEightLightsAndDrawsOpaqueNodesFirst)
{
    PodScene scene;
    scene.meshes.push_back(VandrilTest::MakeTriangleMesh({ 0, 0, 0, 0, 1, 0, 1, 0, 0 }, Faces({ 0, 1, 2 })));
    scene.materials.resize(2);
    scene.materials[1].opacityTexture = 0;
    scene.textures = { { "alpha.png" } };
    scene.nodes = { VandrilTest::MakeNode("Clear", 0, 1), VandrilTest::MakeNode("Solid", 0, 0),
        VandrilTest::MakeNode("Bare", 0) };
    scene.meshNodeCount = 3;
    for (int i = 0; i < 10; ++i) {
        scene.lights.emplace_back();
        scene.nodes.push_back(VandrilTest::MakeNode("Light" + std::to_string(i), i));
    }
    Load(scene);
    model.Render(0, Color(0xFFFFFFFF), Color(0));
    std::vector<std::string> expected { "BeginRender" };
    for (int i = 0; i < 8; ++i)
        expected.push_back("SetLight " + std::to_string(i) + " " + std::to_string(i));
    for (const char* draw : { "DrawMesh 1", "DrawMesh 2", "DrawMesh 0" })
        expected.push_back(draw);
    for (int i = 0; i < 8; ++i)
        expected.push_back("DisableLight " + std::to_string(i));
    expected.push_back("EndRender");
    EXPECT_EQ(model.log, expected);
}

TEST_F(ModelTest, RaysHitOneWindingInFrontAndMissEdgesAndCorners)
{
    PodScene scene = TriangleScene();
    scene.nodes[0].positions = { 5, 0, 0 }; // rays are moved into the mesh's space
    Load(scene);
    // The triangle spans (0,0,0), (1,0,0) and (0,1,0), and its node sits at x = 5, so scene point
    // (5.25, 0.25) is mesh point (0.25, 0.25), inside the triangle. Only rays coming down from +z
    // can hit. The edge case (0.5, 0.5) lies on x + y = 1 and the corner case on a vertex, and
    // both count as misses. Scene point (0.25, 0.25) is mesh point (-4.75, 0.25), outside.
    struct Case {
        const char* what;
        Vector3 origin;
        Vector3 direction;
        bool hits;
    } cases[] = {
        { "through the middle", { 5.25f, 0.25f, 5 }, { 0, 0, -1 }, true },
        { "from the other side", { 5.25f, 0.25f, -5 }, { 0, 0, 1 }, false },
        { "pointing away", { 5.25f, 0.25f, 5 }, { 0, 0, 1 }, false },
        { "beside it", { 6.25f, 0.25f, 5 }, { 0, 0, -1 }, false },
        { "through an edge", { 5.5f, 0.5f, 5 }, { 0, 0, -1 }, false },
        { "through a corner", { 5, 0, 5 }, { 0, 0, -1 }, false },
        { "at the mesh's own origin", { 0.25f, 0.25f, 5 }, { 0, 0, -1 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.HitTestAll(c.origin, c.direction), c.hits) << c.what;
}

// A mesh with strips is not tested at all: a ray that would hit the plain triangle returns false,
// and a single warning line is printed.
TEST_F(ModelTest, StripsAreNotHitTested)
{
    Load(TriangleScene());
    model.GetScene()->meshes[0].stripCount = 1;
    DebugCapture capture;
    EXPECT_FALSE(model.HitTestAll({ 0.25f, 0.25f, 5 }, { 0, 0, -1 }));
    EXPECT_EQ(capture.Text(), "Warning: Triangle strips are not supported for Model::HitTest!\n");
}

// Four vertices, two bone batches: faces 0-1-2 with bones (A, B), faces
// 2-3-1 with bones (B, A). Every vertex weighs its batch's first bone 255 and
// the second 0. A moves by +10 x over the frame, B by +20 y.
PodScene SkinnedScene()
{
    PodScene scene;
    PodMesh mesh = VandrilTest::MakeTriangleMesh({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0 }, Faces({ 0, 1, 2, 2, 3, 1 }));
    // Each vertex takes 16 bytes: 12 bytes of position copied from the plain mesh, then two weight
    // bytes and two bone-index bytes. Index 0 picks the batch's first bone and index 1 its second.
    const std::uint32_t stride = 16;
    std::vector<std::uint8_t> block(4 * stride, 0);
    for (int v = 0; v < 4; ++v) {
        std::memcpy(block.data() + v * stride, mesh.interleaved.data() + v * 12, 12);
        block[v * stride + 12] = 255; // weights
        block[v * stride + 13] = 0;
        block[v * stride + 14] = 0; // bone indices
        block[v * stride + 15] = 1;
    }
    mesh.interleaved = block;
    mesh.positions.stride = stride;
    mesh.boneWeights = { POD_DATA_UNSIGNED_BYTE_NORM, 2, stride, 12, {} };
    mesh.boneIndices = { POD_DATA_UNSIGNED_BYTE, 2, stride, 14, {} };
    mesh.maxBatchBones = 2;
    mesh.batchCount = 2;
    // Batch 0 uses nodes 1 and 2 (BoneA, BoneB) and batch 1 uses nodes 2 and 1. Face 0 is in batch
    // 0 and face 1 in batch 1.
    mesh.batchBones = { 1, 2, 2, 1 };
    mesh.batchBoneCounts = { 2, 2 };
    mesh.batchFirstFaces = { 0, 1 };
    scene.meshes.push_back(mesh);
    scene.frameCount = 2;
    scene.nodes.push_back(VandrilTest::MakeNode("Skin", 0));
    for (const char* name : { "BoneA", "BoneB" }) {
        PodNode bone = VandrilTest::MakeNode(name, 0);
        bone.animationFlags = PodNode::ANIMATE_POSITION;
        // name[4] is the letter after Bone. The six floats are the position at frame 0 followed by
        // the position at frame 1.
        bone.positions = { 0, 0, 0, name[4] == 'A' ? 10.0f : 0.0f, name[4] == 'B' ? 20.0f : 0.0f, 0 };
        scene.nodes.push_back(bone);
    }
    scene.meshNodeCount = 1;
    return scene;
}

TEST_F(ModelTest, SkinningWritesEachVertexOnceWithTheBonesOfItsFirstBatch)
{
    Load(SkinnedScene());
    // At frame 1, BoneA sits at +10 x and BoneB at +20 y. The output stride is 16 bytes (four
    // floats) and only three are written per vertex, so every fourth float stays -1. Vertex 0
    // (0,0,0) moves to (10,0,0). Vertices 1 and 2 also belong to face 1 but keep batch 0's bone A,
    // giving (11,0,0) and (10,1,0). Vertex 3 is only in batch 1, whose first bone is B, so (1,1,0)
    // becomes (1,21,0).
    model.GetScene()->SetFrame(1.0f);
    std::vector<float> out(4 * 4, -1.0f);
    model.SkinMesh(model.GetScene()->meshes[0], 0, reinterpret_cast<std::uint8_t*>(out.data()), 16, false);
    EXPECT_THAT(out, ElementsAre(10, 0, 0, -1, 11, 0, 0, -1, 10, 1, 0, -1, 1, 21, 0, -1))
        << "byte weight 255 is 1 and 0 is 0; vertices 1 and 2 keep batch 0's bone A";
    EXPECT_TRUE(model.HitTestNode(0, { 10.25f, 0.25f, 5 }, { 0, 0, -1 })) << "skinned rays stay in scene space";
}

using ModelDeathTest = ModelTest;

// The DeathTest suffix makes googletest run this suite ahead of the others. SkinMesh ends the
// process with exit code 1 for a mesh with strips, and again for weights stored as unsigned
// shorts.
TEST_F(ModelDeathTest, SkinningRefusesStripsAndUnknownWeightTypes)
{
    Load(SkinnedScene());
    PodMesh& mesh = model.GetScene()->meshes[0];
    std::vector<std::uint8_t> out(64);
    mesh.stripCount = 1;
    EXPECT_EXIT(model.SkinMesh(mesh, 0, out.data(), 16, false), testing::ExitedWithCode(1),
        "Triangle strips are not supported!");
    mesh.stripCount = 0;
    mesh.boneWeights.type = POD_DATA_UNSIGNED_SHORT;
    EXPECT_EXIT(model.SkinMesh(mesh, 0, out.data(), 16, false), testing::ExitedWithCode(1), "Panic error");
}

} // namespace
