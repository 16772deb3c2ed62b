/*
 * Checks the POD scene reader against fixture files: counts and fields from a small triangle scene
 * and from real exports, how nodes, cameras and lights are evaluated between frames, how frames
 * are clamped, and the exact error text for damaged or inconsistent input. Damaged inputs are
 * copies of fixture bytes with words overwritten at known offsets. FindData finds a block's data
 * by walking the tagged stream, and RenameBlock and erase reshape blocks into other exporters'
 * forms. SkinPositions rebuilds CPU skinning from the mesh's bone batches, so the skinned man can
 * be compared between a rest frame and a mid-animation frame.
 */
#include "Platforms/PowerVR/PodScene.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Zobrel::Matrix44;
using Zobrel::Vector3;
using Zobrel::PowerVR::PodScene;

namespace {

// Copies the bytes of the named file under the pod fixture folder from the string ReadWholeFile
// returns into a byte vector.
std::vector<std::uint8_t> ReadFixture(const std::string& name)
{
    const std::string bytes = VandrilTest::ReadWholeFile(VandrilTest::FixturePath("pod/" + name));
    return { bytes.begin(), bytes.end() };
}

// Reads with the error text thrown away; tests that check the reason call ReadFromMemory
// themselves.
bool Read(PodScene& scene, const std::vector<std::uint8_t>& bytes)
{
    std::string error;
    return scene.ReadFromMemory(bytes.data(), bytes.size(), error);
}

// Compares each component with an absolute tolerance of 1e-4, which allows for the rounded
// constants written in the tests.
void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Compares the 16 elements in the order ToArray gives them. In the expected arrays the translation
// sits in elements 12 to 14, so {2,0,0,0, 0,2,0,0, 0,0,2,0, 1,0,0,1} is a scale of 2 moved to x =
// 1.
void ExpectMatrix(const Matrix44& m, const std::array<float, 16>& expected)
{
    const std::array<float, 16> actual = m.ToArray();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "element " << i;
}

// Divides by the length without a check, so a zero vector gives non-finite components.
Vector3 Normalised(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return { v.x / length, v.y / length, v.z / length };
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Byte size of triangle.pod. The damaged-file test asserts it before patching, so the hard-coded
// offsets still land on the fields their cases name.
constexpr std::size_t TRIANGLE_SIZE = 1950;

// memcpy reads a word at any alignment in host byte order, the same order StoreU32 writes.
std::uint32_t LoadU32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Offset of the data of the first block `id` whose first word is not
// `skipValue`. Containers have no data of their own, so a flat walk over the
// tags meets every block.
std::size_t FindData(const std::vector<std::uint8_t>& bytes, std::uint32_t id, std::uint32_t skipValue = 0xffffffffu)
{
    // Each tag is an identifier word followed by a length word, and the walk stops once fewer than
    // 8 bytes remain. For example, FindData(man, 6019, 0) passes over batch-count blocks whose
    // value is 0 and returns the first one that is not 0.
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const std::uint32_t word = LoadU32(bytes, at);
        const std::uint32_t length = LoadU32(bytes, at + 4);
        at += 8;
        // End tags carry the high bit and have no data, so only the tag itself is stepped over.
        if (word & 0x80000000u)
            continue;
        // A block shorter than a word is returned without comparing it to skipValue, so no data is
        // read past the block.
        if (word == id && (length < 4 || LoadU32(bytes, at) != skipValue))
            return at;
        at += length;
    }
    // Reaching the end records a test failure but still returns 0, so a caller goes on and patches
    // the file's first bytes.
    ADD_FAILURE() << "no block " << id;
    return 0;
}

// Takes the bytes by value and returns the changed copy, so one fixture can seed many cases; the
// caller must keep at + values.size() within the vector.
std::vector<std::uint8_t> Patch(std::vector<std::uint8_t> bytes, std::size_t at, const std::vector<std::uint8_t>& values)
{
    std::copy(values.begin(), values.end(), bytes.begin() + at);
    return bytes;
}

// Writes in host byte order, which matches LoadU32.
void StoreU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

} // namespace

// Checks the counts and fields of the small triangle fixture; nodes[0] is the mesh node Tri and
// nodes[3] is the root.
TEST(PodSceneTest, ReadsTheTriangleFixture)
{
    PodScene scene;
    ASSERT_TRUE(Read(scene, ReadFixture("triangle.pod")));
    EXPECT_EQ(scene.nodes.size(), 4u);
    EXPECT_EQ(scene.meshNodeCount, 1u);
    EXPECT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.lights.size(), 1u);
    EXPECT_EQ(scene.cameras.size(), 1u);
    EXPECT_EQ(scene.frameCount, 2u);
    EXPECT_EQ(scene.nodes[0].name, "Tri");
    EXPECT_EQ(scene.nodes[3].name, "Root");
    ASSERT_EQ(scene.textures.size(), 1u);
    EXPECT_EQ(scene.textures[0].name, "tri.tga");
    ASSERT_EQ(scene.materials.size(), 1u);
    EXPECT_EQ(scene.materials[0].diffuseTexture, 0);
    EXPECT_EQ(scene.materials[0].opacityTexture, -1);
    // Shininess scaled by 128 must truncate to 32, so a stored value of 0.25 passes.
    EXPECT_EQ(int(scene.materials[0].shininess * 128), 32);
    EXPECT_EQ(scene.lights[0].type, 1u);

    const auto& mesh = scene.meshes[0];
    EXPECT_EQ(mesh.vertexCount, 3u);
    EXPECT_EQ(mesh.GetIndexCount(), 3);
    EXPECT_EQ(mesh.positions.offset, 0u);
    float second[3];
    // One stride past the start of the position elements is the second vertex, whose x is 1.0.
    std::memcpy(second, mesh.GetElements(mesh.positions) + mesh.positions.stride, sizeof second);
    EXPECT_EQ(second[0], 1.0f);
}

TEST(PodSceneTest, EvaluatesNodesCamerasAndLightsBetweenFrames)
{
    PodScene scene;
    ASSERT_TRUE(Read(scene, ReadFixture("triangle.pod")));

    // At frame 0 Tri is scaled by 2 and moved to x = 1. The camera at z = 10 has its target one
    // unit along −z, and the light at y = 10 points straight down.
    scene.SetFrame(0.0f);
    ExpectMatrix(scene.GetWorldMatrix(0), { 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1 });
    PodScene::CameraView camera = scene.GetCamera(0);
    ExpectNear(camera.position, { 0, 0, 10 });
    ExpectNear(camera.target, { 0, 0, 9 });
    ExpectNear(camera.up, { 0, 1, 0 });
    EXPECT_FLOAT_EQ(camera.farPlane, 100.0f);
    EXPECT_FLOAT_EQ(camera.nearPlane, 1.0f);
    ExpectNear(scene.GetLightPosition(0), { 0, 10, 0 });
    ExpectNear(scene.GetLightDirection(0), { 0, -1, 0 });

    // Halfway between the two frames the expected matrix keeps the scale of 2 but turns 45 degrees
    // about y (2·cos 45° ≈ 1.414214). The camera's z moves linearly from its frame values 10 and
    // 20 to 15.
    scene.SetFrame(0.5f);
    const float h = 1.414214f;
    ExpectMatrix(scene.GetWorldMatrix(0), { h, 0, h, 0, 0, 2, 0, 0, -h, 0, h, 0, 0.707107f, 0, 0.707107f, 1 });
    camera = scene.GetCamera(0);
    ExpectNear(camera.position, { 0, 0, 15 });
    ExpectNear(camera.target, { 0, 0, 14 });
    ExpectNear(camera.up, { 0, 1, 0 });
}

TEST(PodSceneTest, FrameIsClampedToTheAnimation)
{
    PodScene scene;
    ASSERT_TRUE(Read(scene, ReadFixture("triangle.pod")));
    struct Case {
        float set;
        float expected;
    };
    // With frameCount 2 the last frame is 1, so 7 clamps to 1 and −3 to 0. NaN and infinity both
    // give 0, not the last frame.
    for (const Case& c : { Case { -3.0f, 0.0f }, Case { 0.5f, 0.5f }, Case { 7.0f, 1.0f }, Case { NAN, 0.0f }, Case { INFINITY, 0.0f } }) {
        scene.SetFrame(c.set);
        EXPECT_EQ(scene.GetFrame(), c.expected) << c.set;
    }
    // The last frame uses the last entries: the camera stands at z = 20.
    scene.SetFrame(1.0f);
    ExpectNear(scene.GetCamera(0).position, { 0, 0, 20 });

    // frameCount is a public field that SetFrame reads on each call; with a single frame, every
    // request becomes frame 0.
    scene.frameCount = 1;
    scene.SetFrame(0.7f);
    EXPECT_EQ(scene.GetFrame(), 0.0f);
}

TEST(PodSceneTest, RefusesDamagedFilesAndLeavesTheSceneEmpty)
{
    const std::vector<std::uint8_t> good = ReadFixture("triangle.pod");
    // Every damaged case starts from these bytes, and the size check protects the offsets used
    // below.
    ASSERT_EQ(good.size(), TRIANGLE_SIZE);
    // Patch takes good by value, so each case gets its own copy.
    auto patched = [&](std::size_t at, const std::vector<std::uint8_t>& values) { return Patch(good, at, values); };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    // Cutting the file anywhere, even dropping only the final 8-byte end tag, gives the same
    // structural error. The other cases change one byte (two in the last case) and expect the
    // error of the check that refuses it. Offset 8 + 9 is the tenth data byte of the first block,
    // just past its 8-byte tag.
    const std::vector<Case> cases = {
        { "empty", {}, "damaged block structure" },
        { "one byte", { good.begin(), good.begin() + 1 }, "damaged block structure" },
        { "cut in the version", { good.begin(), good.begin() + 12 }, "damaged block structure" },
        { "cut in the scene", { good.begin(), good.begin() + 1000 }, "damaged block structure" },
        { "cut before the last end tag", { good.begin(), good.end() - 8 }, "damaged block structure" },
        { "other version", patched(8 + 9, { '1' }), "unsupported version" },
        { "byte-swapped", patched(0, { 0, 0, 3, 0xe8 }), "byte-swapped file" },
        { "node count too high", patched(0x9f, { 5 }), "counts disagree with the records" },
        { "fixed point", patched(0x103, { 1 }), "fixed-point data" },
        // Tri's parent (5003 data at 0x365) is its own index: a cycle.
        { "parent cycle", patched(0x365, { 0 }), "parent cycle" },
        { "parent out of range", patched(0x365, { 9 }), "parent index out of range" },
        // The third face index (at 0x29f) past the three vertices.
        { "face index past the vertices", patched(0x29f, { 3 }), "face index past the vertices" },
        // Position offset (9003 of 6006, at 0x2fd) leaves the last vertex outside the block.
        { "positions outside the interleaved block", patched(0x2fd, { 4 }), "vertex data outside its block" },
        // Three frames where Cam and Root hold only two entries.
        { "animation shorter than its frames", patched(0xef, { 3 }),
            "animation data shorter than its frames" },
        // The camera node's record index (5000 at 0x4e1) past the one camera.
        { "camera index out of range", patched(0x4e1, { 1 }), "node index out of range" },
        // Positions declared as bytes still are read as three floats.
        { "byte positions near the block's end", Patch(patched(0x2c1, { 10 }), 0x2fd, { 8 }),
            "vertex data outside its block" },
    };
    for (const Case& c : cases) {
        PodScene scene;
        std::string error;
        EXPECT_FALSE(scene.ReadFromMemory(c.bytes.data(), c.bytes.size(), error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        // A refused read must leave the scene with no nodes, meshes or textures, rather than
        // partly filled.
        EXPECT_TRUE(scene.nodes.empty() && scene.meshes.empty() && scene.textures.empty()) << c.what;
    }
}

// An out-of-range material index does not make the read fail; the node's material is read as -1.
TEST(PodSceneTest, MaterialIndexOutsideTheListMeansNoMaterial)
{
    std::vector<std::uint8_t> bytes = ReadFixture("triangle.pod");
    bytes[0x351] = 7; // Tri's 5002
    PodScene scene;
    ASSERT_TRUE(Read(scene, bytes));
    EXPECT_EQ(scene.nodes[0].material, -1);
}

// Checks the counts of each real export. Then, at frame 0 and at the middle frame, each camera's
// view direction must point at its target node's world position.
TEST(PodSceneTest, RealFilesReadAndCamerasFaceTheirTargets)
{
    struct Case {
        const char* file;
        std::size_t nodes, meshNodes, meshes, lights, cameras, textures, materials;
        std::uint32_t frames;
    };
    for (const Case& c : { Case { "Head.pod", 3, 1, 1, 0, 1, 1, 1, 101 }, Case { "man.pod", 44, 3, 3, 1, 1, 3, 3, 17 },
             Case { "Scene.pod", 8, 4, 4, 1, 1, 2, 2, 101 }, Case { "IntroducingPOD_float.pod", 8, 4, 4, 1, 1, 4, 2, 101 } }) {
        PodScene scene;
        std::string error;
        const std::vector<std::uint8_t> bytes = ReadFixture(c.file);
        ASSERT_TRUE(scene.ReadFromMemory(bytes.data(), bytes.size(), error)) << c.file << ": " << error;
        EXPECT_EQ(scene.nodes.size(), c.nodes) << c.file;
        EXPECT_EQ(scene.meshNodeCount, c.meshNodes) << c.file;
        EXPECT_EQ(scene.meshes.size(), c.meshes) << c.file;
        EXPECT_EQ(scene.lights.size(), c.lights) << c.file;
        EXPECT_EQ(scene.cameras.size(), c.cameras) << c.file;
        EXPECT_EQ(scene.textures.size(), c.textures) << c.file;
        EXPECT_EQ(scene.materials.size(), c.materials) << c.file;
        EXPECT_EQ(scene.frameCount, c.frames) << c.file;
        EXPECT_EQ(scene.GetCameraNode(0).name, "Camera01") << c.file;
        for (float frame : { 0.0f, scene.frameCount / 2.0f }) {
            scene.SetFrame(frame);
            for (std::size_t i = 0; i < scene.cameras.size(); ++i) {
                const PodScene::CameraView view = scene.GetCamera(int(i));
                // The camera node's index selects its camera record, and that record's target is a
                // node index.
                const int target = scene.cameras[scene.GetCameraNode(int(i)).index].target;
                ASSERT_GE(target, 0) << c.file;
                const Matrix44 targetWorld = scene.GetWorldMatrix(target);
                // _41 to _43 hold the target node's world translation.
                const Vector3 toTarget = Normalised(Vector3 { targetWorld._41, targetWorld._42, targetWorld._43 } - view.position);
                // With a tolerance of 1e-4, the dot product of the two unit vectors must be at
                // least 0.9999, which keeps the view within about 0.8 degrees of the target.
                EXPECT_NEAR(Dot(Normalised(view.target - view.position), toTarget), 1.0f, 1e-4f) << c.file;
                // Only requires the up vector to lean strongly towards +y.
                EXPECT_GT(view.up.y, 0.5f) << c.file << " camera " << i << " is not upright";
            }
        }
    }
}

namespace {

// memcpy reads a float at any alignment inside the interleaved vertex data.
float ReadFloat(const std::uint8_t* at)
{
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Reads three floats packed together, as a float position is laid out.
Vector3 ReadVector(const std::uint8_t* at)
{
    return { ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8) };
}

// Skins every vertex with the bones of the first batch that reaches it, as
// the model's CPU skinning does.
std::vector<Vector3> SkinPositions(const PodScene& scene, int meshNode)
{
    const auto& mesh = scene.meshes[scene.nodes[meshNode].index];
    std::vector<Vector3> skinned(mesh.vertexCount);
    std::vector<bool> done(mesh.vertexCount, false);
    const std::uint8_t* positions = mesh.GetElements(mesh.positions);
    const std::uint8_t* weights = mesh.GetElements(mesh.boneWeights);
    const std::uint8_t* bones = mesh.GetElements(mesh.boneIndices);
    const std::uint8_t* faces = mesh.faces.array.data();
    for (std::uint32_t batch = 0; batch < mesh.batchCount; ++batch) {
        // A batch covers the faces from its first face up to the next batch's first face, and the
        // last batch runs to faceCount. For example, starts {0, 40} with 100 faces give faces 0–39
        // and 40–99, which are index slots 0–119 and 120–299.
        const std::uint32_t end = batch + 1 < mesh.batchCount ? mesh.batchFirstFaces[batch + 1] : mesh.faceCount;
        for (std::uint32_t j = mesh.batchFirstFaces[batch] * 3; j < end * 3; ++j) {
            // Face indices are read as 16-bit little-endian values, so the faces must be stored as
            // unsigned shorts.
            const int v = faces[j * 2] | faces[j * 2 + 1] << 8;
            // A vertex shared by several batches is skinned only with the bones of the first batch
            // that reaches it. Vertices that no batch reaches keep their default value.
            if (done[v])
                continue;
            done[v] = true;
            const Vector3 p = ReadVector(positions + v * mesh.positions.stride);
            Vector3 sum;
            for (std::uint32_t k = 0; k < mesh.boneIndices.components; ++k) {
                // The vertex's bone entries are byte indices into its batch's bone list. That list
                // maps each one to a node index through batch * maxBatchBones + bone.
                const int bone = bones[v * mesh.boneIndices.stride + k];
                const int boneNode = int(mesh.batchBones[batch * mesh.maxBatchBones + bone]);
                const float weight = ReadFloat(weights + v * mesh.boneWeights.stride + k * 4);
                // Transforms the rest position by each bone's world matrix, weights the result and
                // adds it to the sum.
                sum += scene.GetBoneWorldMatrix(meshNode, boneNode).TransformVector(p) * weight;
            }
            skinned[v] = sum;
        }
    }
    return skinned;
}

float Distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(Dot(d, d));
}

} // namespace

// Compares edge lengths of the skinned mesh at frame 0 and at a mid-animation frame; most edges
// must keep their length to within −8% and +5%.
TEST(PodSceneTest, SkinnedManKeepsItsShapeInMidAnimation)
{
    PodScene scene;
    ASSERT_TRUE(Read(scene, ReadFixture("man.pod")));
    int meshNode = -1;
    // Mesh nodes are the first meshNodeCount nodes, and the first one whose mesh is skinned is
    // used.
    for (std::uint32_t i = 0; i < scene.meshNodeCount && meshNode < 0; ++i)
        if (scene.meshes[scene.nodes[i].index].IsSkinned())
            meshNode = int(i);
    ASSERT_GE(meshNode, 0);
    const auto& mesh = scene.meshes[scene.nodes[meshNode].index];

    scene.SetFrame(0.0f);
    const std::vector<Vector3> rest = SkinPositions(scene, meshNode);
    // With man.pod's 17 frames this is 16 / 2 + 0.25 = 8.25, which lies between two key frames, so
    // interpolation is tested as well.
    scene.SetFrame((scene.frameCount - 1) / 2.0f + 0.25f);
    const std::vector<Vector3> moved = SkinPositions(scene, meshNode);

    const std::uint8_t* faces = mesh.faces.array.data();
    int kept = 0;
    int edges = 0;
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f)
        for (int e = 0; e < 3; ++e) {
            const int a = faces[(f * 3 + e) * 2] | faces[(f * 3 + e) * 2 + 1] << 8;
            const int b = faces[(f * 3 + (e + 1) % 3) * 2] | faces[(f * 3 + (e + 1) % 3) * 2 + 1] << 8;
            const float restLength = Distance(rest[a], rest[b]);
            // Edges of zero length at rest are skipped, so the ratio never divides by zero.
            if (restLength <= 0.0f)
                continue;
            const float ratio = Distance(moved[a], moved[b]) / restLength;
            ++edges;
            // Each face counts all three of its edges, so an edge shared by two faces is counted
            // twice.
            kept += ratio >= 0.92f && ratio <= 1.05f;
        }
    ASSERT_GT(edges, 0);
    EXPECT_GE(double(kept) / edges, 0.85);
}

// Each case overwrites one 32-bit word of man.pod and expects the error of the bone-batch or UV
// check that refuses it.
TEST(PodSceneTest, RefusesBadBoneBatchesAndUvSets)
{
    const std::vector<std::uint8_t> man = ReadFixture("man.pod");
    // The skinned mesh is the one whose batch count is not 0.
    const std::size_t batchCount = FindData(man, 6019, 0);
    // The skinned mesh has two batches, so a count of 3 is longer than its tables, and firstFaces
    // + 4 is the second batch's start.
    ASSERT_EQ(LoadU32(man, batchCount), 2u);
    const std::size_t bones = FindData(man, 6015);
    const std::size_t bonesUsed = FindData(man, 6016);
    const std::size_t firstFaces = FindData(man, 6017);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::string reason;
    };
    // firstFaces + 4 moves the second start past every face. Storing 900 as the first start puts
    // it above the second, so the starts descend.
    const std::vector<Case> cases = {
        { "more batches than the tables hold", batchCount, 3, "bone batch tables too short" },
        { "bone node past the nodes", bones, 44, "bone node index out of range" },
        { "batch start past the faces", firstFaces + 4, 1000000, "bone batch starts out of order" },
        { "batch starts descending", firstFaces, 900, "bone batch starts out of order" },
        // With one bone left in the first batch its vertices name missing bones.
        { "vertex bone past its batch", bonesUsed, 1, "vertex bone index past its batch" },
        { "nine UV sets", FindData(man, 6002), 9, "bad UV set count" },
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the file.
        std::vector<std::uint8_t> bytes = man;
        StoreU32(bytes, c.at, c.value);
        PodScene scene;
        std::string error;
        EXPECT_FALSE(scene.ReadFromMemory(bytes.data(), bytes.size(), error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
}

namespace {

// Gives the block whose data starts at `dataAt` another identifier.
void RenameBlock(std::vector<std::uint8_t>& bytes, std::size_t dataAt, std::uint32_t id)
{
    // The length word sits just before the data, with the identifier before it. The end tag
    // directly follows the data, as the writer emits it, and gets the new identifier with the high
    // bit set.
    const std::uint32_t length = LoadU32(bytes, dataAt - 4);
    StoreU32(bytes, dataAt - 8, id);
    StoreU32(bytes, dataAt + length, id | 0x80000000u);
}

} // namespace

// Turns Tri's animated position and rotation arrays into static blocks and shortens the position
// offset to one byte. The scene must still read with the same offset and the same frame-0 matrix.
TEST(PodSceneTest, ReadsOtherExportersForms)
{
    std::vector<std::uint8_t> bytes = ReadFixture("triangle.pod");
    // Tri's position and rotation as static blocks; Tri is the first node.
    RenameBlock(bytes, FindData(bytes, 5007), 5004);
    RenameBlock(bytes, FindData(bytes, 5008), 5005);
    // The position offset in one byte instead of four.
    const std::size_t positionOffsetAt = FindData(bytes, 9003, 0x00010000u); // past the face indices 0, 1
    // Setting the length to 1 and erasing the next three bytes moves the end tag up. Containers
    // record a length of 0, so no enclosing length has to change.
    StoreU32(bytes, positionOffsetAt - 4, 1);
    bytes.erase(bytes.begin() + positionOffsetAt + 1, bytes.begin() + positionOffsetAt + 4);

    PodScene scene;
    std::string error;
    ASSERT_TRUE(scene.ReadFromMemory(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(scene.meshes[0].positions.offset, 0u);
    scene.SetFrame(0.0f);
    ExpectMatrix(scene.GetWorldMatrix(0), { 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1 });
}
