// The Direct3D model on the recording device: vertex formats, buffers,
// materials and texture mapping, the render bracket and its failures.
#include "tests/Common/DirectX/DeviceFixture.h"
#include "tests/Common/Render/FontTestSupport.h"
#include "tests/Platforms/PowerVR/PodWriter.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxModel.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/PowerVR/PodScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Zobrel;
using namespace Zobrel::PowerVR;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// A default-constructed colour for draws whose material the case does not check.
const ModelColor WHITE;

// A textured, coloured triangle in front of the origin (counter-clockwise
// seen from +z), with one material naming `texture`.
PodScene TexturedScene(int texture = 0)
{
    // Vertices (0,0,0), (1,0,0), (0,1,0) with indices 0, 1, 2; only one texture is listed, so
    // passing -1 or 1 leaves the material without a usable slot.
    PodScene scene;
    scene.meshes.push_back(VandrilTest::MakeTriangleMesh({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }, { 0, 1, 2 },
        { .normals = true, .colours = true, .uvs = true }));
    scene.materials.resize(1);
    scene.materials[0].diffuseTexture = texture;
    scene.textures = { { "face.png" } };
    scene.nodes.push_back(VandrilTest::MakeNode("Tri", 0, 0));
    scene.meshNodeCount = 1;
    return scene;
}

class DxModelTest : public VandrilTest::DeviceTest {
protected:
    void SetUp() override
    {
        // VarManager exists before the device fixture and the render system after it; TearDown
        // undoes them in reverse, with the model's textures released before the model goes.
        SubSystemSingleton<VarManager>::Create();
        DeviceTest::SetUp();
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
        render = static_cast<wxWidgets::RenderSystem*>(RenderSystem::GetInstance());
        model = std::make_unique<wxWidgets::Model>();
    }
    void TearDown() override
    {
        model->ReleaseTextures();
        model.reset();
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Destroy();
        DeviceTest::TearDown();
        SubSystemSingleton<VarManager>::Destroy();
    }

    void Load(const PodScene& scene)
    {
        // The scene is written into the mounted temporary folder, so Load reads it by name.
        dir.WriteFile("scene.pod", VandrilTest::WritePod(scene));
        model->Load("scene.pod");
    }

    // One frame drawing mesh node 0; the calls of the draw alone stay.
    void DrawOnce(const Matrix44* matrix = nullptr)
    {
        render->BeginFrame();
        model->BeginRender();
        // Clearing after BeginRender drops the frame and bracket setup, so only the calls of
        // DrawMesh, EndRender and EndFrame remain.
        device->ClearCalls();
        model->DrawMesh(0, WHITE, 0, matrix);
        model->EndRender();
        render->EndFrame();
    }

    wxWidgets::RenderSystem* render = nullptr;
    std::unique_ptr<wxWidgets::Model> model;
};

TEST(DxModelFormatTest, MeshFormatsAndVertexSizes)
{
    // 0x002 is position alone, 12 bytes; a normal adds 12 (0x012, 24), a colour 4 (0x052, 28) and
    // one texture set (0x100) two floats (20); widths 1, 3 and 4 of set 0 go in the bits above
    // 0xFFFF as Direct3D's texture size codes, giving 16, 24 and 28 bytes.
    struct Case {
        VandrilTest::MeshLayout layout;
        std::uint32_t uvComponents;
        DWORD fvf;
        int size;
    } cases[] = {
        { {}, 0, 0x002, 12 },
        { { .normals = true }, 0, 0x012, 24 },
        { { .normals = true, .colours = true }, 0, 0x052, 28 },
        { { .uvs = true }, 2, 0x102, 20 },
        { { .uvs = true }, 1, 0x30102, 16 },
        { { .uvs = true }, 3, 0x10102, 24 },
        { { .uvs = true }, 4, 0x20102, 28 },
    };
    for (const Case& c : cases) {
        PodMesh mesh = VandrilTest::MakeTriangleMesh({ 0, 0, 0 }, {}, c.layout);
        // Only meshes with texture coordinates get their component count overridden.
        if (c.layout.uvs)
            mesh.uvSets[0].components = c.uvComponents;
        EXPECT_EQ(wxWidgets::GetMeshFVF(mesh), c.fvf) << c.size;
        EXPECT_EQ(wxWidgets::CalcVertexSize(c.fvf), c.size) << c.fvf;
    }
    // Formats models never make still have their sizes.
    EXPECT_EQ(wxWidgets::CalcVertexSize(D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_SPECULAR | 0x200), 40);
}

TEST(DxModelFormatDeathTest, UnsupportedFormatsAreFatal)
{
    // A normal with no position is refused, as is bit 0x1000 beside a plain position.
    EXPECT_EXIT(wxWidgets::CalcVertexSize(D3DFVF_NORMAL), testing::ExitedWithCode(1),
        "CalcVertexSize: Unsupported position format in FVF");
    EXPECT_EXIT(wxWidgets::CalcVertexSize(D3DFVF_XYZ | 0x1000), testing::ExitedWithCode(1),
        "CalcVertexSize: Unsupported fields in FVF");
}

TEST_F(DxModelTest, LoadingTurnsColourWordsIntoTheDeviceByteOrder)
{
    PodScene scene = TexturedScene();
    PodMesh& mesh = scene.meshes[0];
    // Bytes 10, 20, 30, 40 of the colour word load as 30, 20, 10, 40: the first and third swap and
    // the fourth stays.
    const std::uint8_t bytes[4] = { 10, 20, 30, 40 };
    std::memcpy(mesh.interleaved.data() + mesh.colours.offset, bytes, 4);
    Load(scene);
    const PodMesh& loaded = model->GetScene()->meshes[0];
    const std::uint8_t* word = loaded.interleaved.data() + loaded.colours.offset;
    EXPECT_THAT(std::vector<int>(word, word + 4), ElementsAre(30, 20, 10, 40));
}

TEST_F(DxModelTest, DrawsFromDeviceBuffersMadeAtTheFirstBegin)
{
    Load(TexturedScene());
    // HitTestNode reads the device buffers, so it misses until they exist.
    EXPECT_FALSE(model->HitTestNode(0, { 0.25f, 0.25f, 5 }, { 0, 0, -1 })) << "no buffers before BeginRender";
    render->BeginFrame();
    model->BeginRender();
    // 3 vertices × 36 bytes (position 12, normal 12, colour 4, a two-float set 8) = 108, and 3
    // sixteen-bit indices = 6.
    EXPECT_THAT(device->CallTexts("Create"),
        ElementsAre("CreateVertexBuffer(108, 0, 0x00000152, D3DPOOL_DEFAULT)",
            "CreateIndexBuffer(6, 8, D3DFMT_INDEX16, D3DPOOL_DEFAULT)"));
    model->DrawMesh(0, WHITE, 0, nullptr);
    model->EndRender();
    render->EndFrame();
    // Starting at vertex 0, 3 vertices, starting at index 0, 1 triangle.
    EXPECT_THAT(device->CallTexts("DrawIndexedPrimitive"), ElementsAre("DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1)"));
    EXPECT_TRUE(model->HitTestNode(0, { 0.25f, 0.25f, 5 }, { 0, 0, -1 }));

    // A device reset gives the buffers up; the next begin makes them again,
    // and later ones keep them.
    canvas.NotifyResourcesLost();
    // The loss empties the buffers, so the same ray misses again.
    EXPECT_FALSE(model->HitTestNode(0, { 0.25f, 0.25f, 5 }, { 0, 0, -1 }));
    // The first bracket after the loss makes both buffers again and the second makes none.
    for (std::size_t created : { 2u, 0u }) {
        render->BeginFrame();
        device->ClearCalls();
        model->BeginRender();
        model->EndRender();
        render->EndFrame();
        EXPECT_EQ(device->CallTexts("Create").size(), created);
    }
}

TEST_F(DxModelTest, TexturesMapIntoTheirImageAndMissingSlotsDrawUntextured)
{
    struct Case {
        const char* what;
        int imageSize; // 0: no image file
        int textureIndex;
        bool loadTextures;
        const char* mapping; // null: no texture bound
        int address;
    } cases[] = {
        { "image padded into its texture", 100, 0, true, "[0.78125 0 0 0 | 0 0.78125 0 0 | 0 0 1 0 | 0 0 0 1]",
            D3DTADDRESS_CLAMP },
        { "image filling its texture", 128, 0, true, "[1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 0 0 0 1]", D3DTADDRESS_WRAP },
        { "no texture index", 128, -1, true, nullptr, 0 },
        { "index past the slots", 128, 1, true, nullptr, 0 },
        { "textures released", 128, 0, false, nullptr, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The texture manager is cleaned so each case loads its own image instead of one kept from
        // the case before.
        dir.WriteFile("face.png", RenderTest::MakePng(c.imageSize, c.imageSize));
        TextureManager::GetInstance().Cleanup();
        Load(TexturedScene(c.textureIndex));
        if (c.loadTextures)
            model->LoadTextures();
        DrawOnce();
        model->ReleaseTextures();
        // A textured draw sets the mapping once and resets it at the end; 100 of 128 texels gives
        // scale 0.78125 with clamping, while a full 128 image keeps scale 1 and wraps.
        const std::vector<std::string> mappings = device->CallTexts("SetTransform(D3DTS_TEXTURE0");
        // Without a usable slot or with textures released, no SetTexture with a texture is
        // recorded.
        if (!c.mapping) {
            EXPECT_THAT(device->CallTexts("SetTexture(0, texture"), testing::IsEmpty());
            EXPECT_EQ(mappings.size(), 1u) << "only the reset at the end";
            continue;
        }
        ASSERT_EQ(mappings.size(), 2u);
        EXPECT_EQ(mappings[0], std::string("SetTransform(D3DTS_TEXTURE0, ") + c.mapping + ")");
        // The second ADDRESSU call is the state the bracket leaves behind, 3 in both textured
        // cases.
        EXPECT_THAT(device->CallTexts("SetTextureStageState(0, D3DTSS_ADDRESSU"),
            ElementsAre("SetTextureStageState(0, D3DTSS_ADDRESSU, " + std::to_string(c.address) + ")",
                "SetTextureStageState(0, D3DTSS_ADDRESSU, 3)"));
    }
}

TEST_F(DxModelTest, MaterialsTakeTheDrawColour)
{
    PodScene scene = TexturedScene(-1);
    PodMaterial& material = scene.materials[0];
    // Ambient red 0.5 × draw red 0.5 gives 0.25, specular blue 1 × draw blue 0.5 gives 0.5, and
    // shininess 0.25 becomes power 32, as in the first expected SetMaterial.
    material.ambient[0] = 0.5f;
    material.diffuse[1] = 0.5f;
    material.specular[2] = 1.0f;
    material.shininess = 0.25f;
    // A second node on the same mesh without a material gets the draw colour with alpha 1, power 0
    // and specular lighting off.
    scene.nodes.push_back(VandrilTest::MakeNode("Bare", 0));
    scene.meshNodeCount = 2;
    Load(scene);
    const ModelColor colour { 0.5f, 1.0f, 0.5f, 0.25f };
    render->BeginFrame();
    model->BeginRender();
    device->ClearCalls();
    model->DrawMesh(0, colour, 0, nullptr);
    model->DrawMesh(1, colour, 0, nullptr);
    model->EndRender();
    render->EndFrame();
    EXPECT_THAT(device->CallTexts("SetMaterial"),
        ElementsAre("SetMaterial((0.5 0.5 0.5 0.25), (0.25 0 0 1), (0 0 0.5 1), (0 0 0 0), 32)",
            "SetMaterial((0.5 1 0.5 1), (0.5 1 0.5 1), (0 0 0 0), (0 0 0 0), 0)"));
    EXPECT_THAT(device->CallTexts("SetRenderState(D3DRS_SPECULARENABLE"),
        ElementsAre("SetRenderState(D3DRS_SPECULARENABLE, 1)", "SetRenderState(D3DRS_SPECULARENABLE, 0)"));
}

TEST_F(DxModelTest, LightsComeFromTheSceneMovedByTheMatrix)
{
    PodScene scene = TexturedScene();
    PodLight spot;
    spot.type = PodLight::SPOT;
    spot.colour[0] = 0.5f;
    spot.falloffAngle = 1.0f;
    spot.linearAttenuation = 0.25f;
    scene.lights.push_back(spot);
    // The light node sits at (1, 2, 3), and the translation by 10 in x places the recorded light
    // at (11, 2, 3).
    scene.nodes.push_back(VandrilTest::MakeNode("Spot", 0, -1, { 1, 2, 3 }));
    Load(scene);
    Matrix44 moved;
    moved.MakeTranslation(10, 0, 0);
    render->BeginFrame();
    model->BeginRender();
    device->ClearCalls();
    // Light slot 2 is set from scene light 0 and then disabled, giving one SetLight and two
    // LightEnable calls.
    model->SetLight(2, 0, &moved);
    model->DisableLight(2);
    model->EndRender();
    render->EndFrame();
    EXPECT_THAT(device->CallTexts("SetLight"),
        ElementsAre("SetLight(2, 2, (0.5 1 1 0), (11 2 3), (-0 -1 -0), 99999, 1, 0.25, 0, 0.8, 1)"));
    EXPECT_THAT(device->CallTexts("LightEnable"), ElementsAre("LightEnable(2, 1)", "LightEnable(2, 0)"));
}

TEST_F(DxModelTest, CullingFollowsTheCameraMirror)
{
    // The 2-D projection turns y over, so an upright placement mirrors the
    // camera's picture and one turned over in x does not.
    Load(TexturedScene());
    Matrix32 upright;
    Matrix32 turned;
    turned._11 = -1.0f;
    struct Case {
        const Matrix32* placement;
        const char* cull;
    } cases[] = {
        { nullptr, "SetRenderState(D3DRS_CULLMODE, 2)" },
        { &upright, "SetRenderState(D3DRS_CULLMODE, 3)" },
        { &turned, "SetRenderState(D3DRS_CULLMODE, 2)" },
    };
    for (const Case& c : cases) {
        render->BeginFrame();
        // Each case sets the camera with its own placement before the bracket opens.
        render->SetPerspectiveCamera({ 0, 0, 5 }, { 0, 0, 0 }, { 0, 1, 0 }, 60, 60, 1, 100, c.placement);
        device->ClearCalls();
        model->BeginRender();
        model->EndRender();
        render->EndFrame();
        // In every case the bracket ends with cull state 1, turning culling off again.
        EXPECT_THAT(device->CallTexts("SetRenderState(D3DRS_CULLMODE"),
            ElementsAre(c.cull, "SetRenderState(D3DRS_CULLMODE, 1)"));
    }
}

using DxModelDeathTest = DxModelTest;

TEST_F(DxModelDeathTest, BracketsAndDeviceFailuresAreFatal)
{
    Load(TexturedScene());
    render->BeginFrame();
    model->BeginRender();
    wxWidgets::Model other;
    // With the first model's bracket open, another model's BeginRender, DrawMesh and EndRender
    // each panic, each in its own child process.
    EXPECT_EXIT(other.BeginRender(), testing::ExitedWithCode(1), "Panic error");
    EXPECT_EXIT(other.DrawMesh(0, WHITE, 0, nullptr), testing::ExitedWithCode(1), "Panic error");
    EXPECT_EXIT(other.EndRender(), testing::ExitedWithCode(1), "Panic error");
    // FailNext makes only the next recorded DrawIndexedPrimitive return the error, which the draw
    // reports as fatal.
    device->FailNext("DrawIndexedPrimitive", D3DERR_INVALIDCALL);
    EXPECT_EXIT(model->DrawMesh(0, WHITE, 0, nullptr), testing::ExitedWithCode(1),
        "Failed to draw model. \nDirectX Error: D3DERR_INVALIDCALL");
    // The fatal draw ran in a child, so the parent's bracket and frame are still open and are
    // closed here.
    model->EndRender();
    render->EndFrame();
}

TEST_F(DxModelDeathTest, MeshesOutsideOneInterleavedBlockAreRefused)
{
    PodScene scene = TexturedScene();
    PodMesh& mesh = scene.meshes[0];
    // Each attribute is moved into its own array at offset 0 and the shared block emptied; the
    // load accepts this, and the first BeginRender refuses it.
    for (PodData* record : { &mesh.positions, &mesh.normals, &mesh.colours, &mesh.uvSets[0] }) {
        record->array.assign(mesh.interleaved.begin() + record->offset, mesh.interleaved.end());
        record->offset = 0;
    }
    mesh.interleaved.clear();
    Load(scene);
    EXPECT_EXIT(model->BeginRender(), testing::ExitedWithCode(1), "Non-interleaved vertex formats are not supported!");
}

TEST_F(DxModelTest, VertexBlocksShorterThanTheirFormatAreRefusedAtLoad)
{
    PodScene scene = TexturedScene();
    // Three byte coordinates fit the vertex, but the format reads three floats.
    scene.meshes[0].uvSets[0].type = POD_DATA_UNSIGNED_BYTE;
    scene.meshes[0].uvSets[0].components = 3;
    DebugCapture capture;
    Load(scene);
    // The load is refused with one debug line and no mesh nodes, so the bracket makes no buffers.
    EXPECT_EQ(capture.Text(), "Model scene.pod not loaded: vertex data shorter than its format\n");
    EXPECT_EQ(model->GetScene()->meshNodeCount, 0u);
    render->BeginFrame();
    model->BeginRender();
    model->EndRender();
    render->EndFrame();
    EXPECT_TRUE(device->CallTexts("Create").empty());
}

TEST_F(DxModelTest, SkinnedMeshesAreRewrittenAtEveryDraw)
{
    PodScene scene = TexturedScene();
    PodMesh& mesh = scene.meshes[0];
    // One bone, each vertex fully bound to it, weights and indices after
    // the texture coordinates.
    const std::uint32_t oldStride = mesh.positions.stride;
    // Each vertex grows by 8 bytes: a float weight of 1 and then a byte bone index, which the
    // zeroed block leaves at 0.
    const std::uint32_t stride = oldStride + 8;
    std::vector<std::uint8_t> block(3 * stride, 0);
    for (int v = 0; v < 3; ++v) {
        std::memcpy(block.data() + v * stride, mesh.interleaved.data() + v * oldStride, oldStride);
        const float one = 1.0f;
        std::memcpy(block.data() + v * stride + oldStride, &one, 4);
    }
    mesh.interleaved = block;
    for (PodData* record : { &mesh.positions, &mesh.normals, &mesh.colours, &mesh.uvSets[0] })
        record->stride = stride;
    mesh.boneWeights = { POD_DATA_FLOAT, 1, stride, oldStride, {} };
    mesh.boneIndices = { POD_DATA_UNSIGNED_BYTE, 1, stride, oldStride + 4, {} };
    mesh.maxBatchBones = 1;
    mesh.batchCount = 1;
    // Bone slot 0 of the batch names node 1, the Bone node pushed after Tri.
    mesh.batchBones = { 1 };
    mesh.batchBoneCounts = { 1 };
    mesh.batchFirstFaces = { 0 };
    PodNode bone = VandrilTest::MakeNode("Bone", 0);
    bone.animationFlags = PodNode::ANIMATE_POSITION;
    // Two frames of position, x 0 and then 5, so SetFrame(1) puts the bone at x 5.
    bone.positions = { 0, 0, 0, 5, 0, 0 };
    scene.nodes.push_back(bone);
    scene.frameCount = 2;
    Load(scene);
    model->GetScene()->SetFrame(1.0f);
    DrawOnce();
    // Both world transforms stay identity, so the shift to x 5 lives in the rewritten vertex
    // buffer, as the hit tests show.
    EXPECT_THAT(device->CallTexts("SetTransform(D3DTS_WORLD"),
        ElementsAre("SetTransform(D3DTS_WORLD, [1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 0 0 0 1])",
            "SetTransform(D3DTS_WORLD, [1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 0 0 0 1])"));
    EXPECT_TRUE(model->HitTestNode(0, { 5.25f, 0.25f, 5 }, { 0, 0, -1 })) << "the buffer holds the moved vertices";
    EXPECT_FALSE(model->HitTestNode(0, { 0.25f, 0.25f, 5 }, { 0, 0, -1 }));
}

} // namespace
