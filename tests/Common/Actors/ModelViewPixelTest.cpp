// What a model view puts on the screen of an OpenGL device: lit, textured
// meshes, unlit nodes, culling under a mirrored camera, depth between meshes
// and a real scene kept inside the view's rectangle.
#include "tests/Common/Actors/ActorPixelFixture.h"

#include "tests/Common/Render/FontTestSupport.h"
#include "tests/Platforms/PowerVR/PodWriter.h"

#include "Common/Actors/ModelView.h"
#include "Platforms/PowerVR/PodScene.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Zobrel::Testing {
namespace {

using namespace PowerVR;

// The cleared background: any pixel no mesh covers reads as this.
constexpr uint32_t BLACK = 0xFF000000;
// Texel (200, 100, 50).
constexpr uint32_t TEXEL = 0xFFC86432;

// A node whose world matrix is the given rows (x axis, y axis, z axis,
// position).
PodNode MatrixNode(const std::string& name, int index, Vector3 x, Vector3 y, Vector3 z, Vector3 position)
{
    PodNode node = VandrilTest::MakeNode(name, index);
    node.positions.clear();
    node.matrices = { x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1 };
    return node;
}

// A 2 x 2 square in the plane z = `z`, facing +z (or -z), with normals and
// texture coordinates.
PodMesh Square(float z, bool facingBack = false)
{
    std::vector<std::uint16_t> faces { 0, 1, 2, 0, 2, 3 };
    // Reversing each triangle's winding turns the square to face -z, away from the camera at z =
    // 3.
    if (facingBack)
        faces = { 0, 2, 1, 0, 3, 2 };
    PodMesh mesh = VandrilTest::MakeTriangleMesh({ -1, -1, z, 1, -1, z, 1, 1, z, -1, 1, z }, faces,
        { .normals = true, .uvs = true });
    // The corners match the position order: bottom-left, bottom-right, top-right, top-left.
    const float uv[4][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
    for (std::uint32_t v = 0; v < 4; ++v) {
        // Normals and uvs are written into the interleaved buffer at their attribute offsets,
        // stepping vertices by the position stride.
        std::uint8_t* vertex = mesh.interleaved.data() + v * mesh.positions.stride;
        const float normal[3] = { 0, 0, facingBack ? -1.0f : 1.0f };
        std::memcpy(vertex + mesh.normals.offset, normal, sizeof normal);
        std::memcpy(vertex + mesh.uvSets[0].offset, uv[v], sizeof uv[v]);
    }
    return mesh;
}

// Square meshes, one textured material each, and a camera at z = 3 looking
// down -z with y up.
PodScene SquareScene(const std::vector<PodMesh>& squares, const std::vector<std::string>& textures)
{
    PodScene scene;
    scene.meshes = squares;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        PodMaterial& material = scene.materials.emplace_back();
        // Square i gets material i, texture i and a node of its own.
        material.diffuseTexture = int(i);
        // Full ambient and half diffuse make the expected colour the texel times (ambient light +
        // 0.5 x N.L), which Lit reproduces.
        material.ambient[0] = material.ambient[1] = material.ambient[2] = 1.0f;
        material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = 0.5f;
        scene.textures.push_back({ textures[i] });
        scene.nodes.push_back(VandrilTest::MakeNode("Square" + std::to_string(i), int(i), int(i)));
    }
    scene.meshNodeCount = std::uint32_t(squares.size());
    scene.cameras.emplace_back();
    scene.cameras[0].fov = 1.0f;
    scene.cameras[0].nearPlane = 0.5f;
    scene.cameras[0].farPlane = 10.0f;
    return scene;
}

void AddCamera(PodScene& scene)
{
    // The same axis rows as CameraNode in the other model view tests, placed at z = 3 so both
    // squares, at z = 0 and 0.5, lie in front of it.
    scene.nodes.push_back(MatrixNode("Camera", 0, { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 }, { 0, 0, 3 }));
}

class ModelViewPixelTest : public ActorPixelFixture {
protected:
    void SetUp() override
    {
        ActorPixelFixture::SetUp();
        // Stops when the base fixture skipped or failed, so no files are written for a test that
        // will not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        dir.WriteFile("texel.png", RenderTest::MakePng(4, 4, std::vector<std::uint32_t>(16, TEXEL)));
        dir.WriteFile("red.png", RenderTest::MakePng(4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000)));
        dir.WriteFile("green.png", RenderTest::MakePng(4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00)));
    }
    ModelView* Show(const PodScene& scene, Vector2 position = { 0, 0 }, Vector2 size = { SIZE, SIZE })
    {
        // Each call gets a new file name, so each scene is really loaded rather than a model kept
        // for an unchanged path.
        const std::string name = "scene" + std::to_string(++shown) + ".pod";
        dir.WriteFile(name, VandrilTest::WritePod(scene));
        auto* view = new ModelView();
        view->SetModelPath(name);
        view->SetPosition(position);
        view->SetSize(size);
        root->GetActors().Add(view);
        return view;
    }
    // The texel scaled by a lighting factor, as the fixed-function pipeline
    // rounds it.
    static uint32_t Lit(uint32_t texel, float factor)
    {
        // Each channel is scaled and rounded half up. TEXEL at factor 0.5 gives 200 to 100, 100 to
        // 50 and 50 to 25.
        auto channel = [&](int shift) { return uint32_t(float((texel >> shift) & 0xFF) * factor + 0.5f) << shift; };
        return 0xFF000000u | channel(16) | channel(8) | channel(0);
    }

    int shown = 0;
};

TEST_F(ModelViewPixelTest, LitTexturedMeshesShowTexelTimesAmbientPlusDiffuseLight)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        PodNode lightNode;
        unsigned squareFlags;
        float factor;
    } cases[] = {
        // Light along (0, -0.8, -0.6): N.L = 0.6, so 0.2 + 0.5 x 0.6.
        { "directional", PodLight::DIRECTIONAL,
            MatrixNode("Sun", 0, { 1, 0, 0 }, { 0, 0.8f, 0.6f }, { 0, -0.6f, 0.8f }, { 0, 0, 0 }), 0, 0.5f },
        // Lighting is per vertex: 2 above the middle, each corner sees the
        // light at N.L = 2 / sqrt(6).
        { "point", PodLight::POINT, VandrilTest::MakeNode("Bulb", 0, -1, { 0, 0, 2 }), 0, 0.2f + 0.5f * 0.8164966f },
        { "unlit node", PodLight::DIRECTIONAL,
            MatrixNode("Sun", 0, { 1, 0, 0 }, { 0, 0.8f, 0.6f }, { 0, -0.6f, 0.8f }, { 0, 0, 0 }),
            NODE_FLAG_NO_LIGHTING, 1.0f },
    };
    // Each case builds its scene afresh and resets the root, so only that case's view is drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PodScene scene = SquareScene({ Square(0) }, { "texel.png" });
        scene.lights.emplace_back().type = c.type;
        scene.nodes.push_back(c.lightNode);
        AddCamera(scene);
        ResetRoot();
        ModelView* view = Show(scene);
        view->SetAmbientColor(Color(0x00333333)); // 0.2
        // Node 0 is the square. The unlit case expects the texel unchanged, factor 1, despite the
        // light.
        view->GetNode(0)->flags = c.squareFlags;
        DrawFrame();
        // The last argument allows a small per-channel difference from the rounded expectation.
        ExpectPixel(SIZE / 2, SIZE / 2, Lit(TEXEL, c.factor), 4);
        ExpectPixel(1, 1, BLACK);
    }
}

TEST_F(ModelViewPixelTest, AMirroredViewStillShowsOnlyFrontFaces)
{
    for (bool mirrored : { false, true }) {
        SCOPED_TRACE(mirrored ? "mirrored" : "upright");
        for (bool facingBack : { false, true }) {
            PodScene scene = SquareScene({ Square(0, facingBack) }, { "green.png" });
            AddCamera(scene);
            ResetRoot();
            ModelView* view = Show(scene);
            if (mirrored) {
                // Scale -1 flips x about the view's left edge, and the position shifts it back
                // over 0..SIZE. Despite the reversed screen winding, the test expects the front
                // face still shown and the back face still culled.
                view->SetScale({ -1, 1 });
                view->SetPosition({ SIZE, 0 });
            }
            DrawFrame();
            if (facingBack)
                ExpectPixel(SIZE / 2, SIZE / 2, BLACK);
            else
                ExpectPixel(SIZE / 2, SIZE / 2, 0xFF00FF00);
        }
    }
}

TEST_F(ModelViewPixelTest, TheNearerMeshWinsWhicheverIsDrawnLast)
{
    for (bool nearFirst : { true, false }) {
        SCOPED_TRACE(nearFirst ? "near drawn first" : "near drawn last");
        // The square at z = 0.5 is nearer the camera at z = 3. Green must win whether it is drawn
        // first or last, so depth, not draw order, decides.
        PodScene scene = nearFirst ? SquareScene({ Square(0.5f), Square(0) }, { "green.png", "red.png" })
                                   : SquareScene({ Square(0), Square(0.5f) }, { "red.png", "green.png" });
        AddCamera(scene);
        ResetRoot();
        Show(scene);
        DrawFrame();
        ExpectPixel(SIZE / 2, SIZE / 2, 0xFF00FF00);
    }
}

TEST_F(ModelViewPixelTest, ARealSceneDrawsInsideItsRectangleOnly)
{
    dir.WriteFile("tex_base.png", RenderTest::MakePng(8, 8, std::vector<std::uint32_t>(64, 0xFFFFFFFF)));
    dir.WriteFile("tex_arm.png", RenderTest::MakePng(8, 8, std::vector<std::uint32_t>(64, 0xFF0080FF)));
    dir.WriteFile("Scene.pod", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("pod/Scene.pod")));
    auto* view = new ModelView();
    view->SetModelPath("Scene.pod");
    view->SetPosition({ 16, 16 });
    view->SetSize({ 32, 32 });
    root->GetActors().Add(view);
    ASSERT_GT(view->GetMeshNodeCount(), 0);
    DrawFrame();
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            // Any non-black pixel counts as lit. The view's rectangle covers x and y from 16 to
            // 47.
            const bool lit = ReadPixel(x, y) != BLACK;
            const bool within = x >= 16 && x < 48 && y >= 16 && y < 48;
            (within ? inside : outside) += lit ? 1 : 0;
        }
    }
    // More than 50 of the rectangle's 1024 pixels shows the scene is drawn without depending on
    // its exact shape, and no pixel outside may be lit.
    EXPECT_GT(inside, 50) << "the scene shows";
    EXPECT_EQ(outside, 0);
}

} // namespace
} // namespace Zobrel::Testing
