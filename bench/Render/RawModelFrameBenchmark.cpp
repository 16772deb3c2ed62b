// The yardstick for the model benchmark: a minimal OpenGL program drawing the
// same meshes from buffer objects with the same light, material and texture.
// The skinned man is skinned on the CPU for every draw, with bone matrices
// computed once, and its buffer refilled.
#include "ModelBenchScene.h"
#include "SpriteScene.h"

#include "Platforms/Direct3D8/GlxWindow.h"
#include "Platforms/Direct3D8/OpenGL.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace VandrilBench;
using Zobrel::Matrix44;
using Zobrel::Vector3;
using Zobrel::PowerVR::PodMesh;
using Zobrel::PowerVR::PodScene;

namespace {

// Position, normal, one set of two texture coordinates: the meshes' layout.
constexpr int VERTEX_SIZE = 32;
// The number of bone and weight slots reserved per vertex in MeshBuffers. Skin reads exactly this
// many per vertex.
constexpr int MAX_INFLUENCES = 4;

// There is one of these per mesh node. mesh points into the PodScene it came from, so that scene
// must outlive the buffers, as it does in Measure.
struct MeshBuffers {
    const PodMesh* mesh = nullptr;
    int node = 0;
    Matrix44 world;
    // GL buffer names, zero until MakeBuffers generates them; Measure deletes both at the end.
    GLuint vertices = 0;
    GLuint indices = 0;
    // Skinned meshes: each vertex's bones (scene nodes) and weights, and the
    // bone and normal matrices of every node, computed once.
    std::vector<int> bones;
    std::vector<float> weights;
    std::vector<Matrix44> boneMatrices;
    std::vector<Matrix44> normalMatrices;
};

// Copying through memcpy reads three floats from a byte pointer without depending on its
// alignment.
Vector3 Load3(const std::uint8_t* at)
{
    float v[3];
    std::memcpy(v, at, sizeof v);
    return { v[0], v[1], v[2] };
}

// Builds a grey checkerboard of 8×8 texel squares. i / 8 steps every 8 columns and i / (8 *
// HEAD_TEXTURE_SIZE) every 8 rows, and an odd sum picks 255. Texel 0 is 128 and texel 8 is 255.
// The texture stays bound for the rest of the program.
GLuint MakeTexture()
{
    std::vector<std::uint8_t> pixels(HEAD_TEXTURE_SIZE * HEAD_TEXTURE_SIZE * 3);
    for (int i = 0; i < HEAD_TEXTURE_SIZE * HEAD_TEXTURE_SIZE; ++i)
        std::memset(&pixels[std::size_t(i) * 3], ((i / 8 + i / (8 * HEAD_TEXTURE_SIZE)) & 1) ? 255 : 128, 3);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are 3 * HEAD_TEXTURE_SIZE bytes and need not be a multiple of 4, so unpacking is set to
    // byte alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, HEAD_TEXTURE_SIZE, HEAD_TEXTURE_SIZE, 0, GL_RGB, GL_UNSIGNED_BYTE,
        pixels.data());
    return texture;
}

void SetStates(const ModelFrameSetup& setup, const PodScene& scene)
{
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float halfHeight = setup.nearZ * std::tan(setup.fovY * 0.5f);
    const float halfWidth = halfHeight * float(WIDTH) / float(HEIGHT);
    glFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, setup.nearZ, setup.farZ);
    glMatrixMode(GL_MODELVIEW);
    // The view is loaded before glLightfv because GL transforms GL_POSITION by the current
    // modelview. The light direction is therefore given in world space.
    glLoadMatrixf(&setup.view._11);
    const Vector3 back = (-setup.lightDirection).CalcNormalized();
    // w = 0 makes the light directional, shining opposite to back.
    const float position[4] = { back.x, back.y, back.z, 0.0f };
    const float white[4] = { 1, 1, 1, 1 };
    const float ambient[4] = { setup.ambient, setup.ambient, setup.ambient, 1 };
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // One material, the scene's first, is used for every mesh, so the scene must have at least
    // one.
    const Zobrel::PowerVR::PodMaterial& material = scene.materials[0];
    const float diffuse[4] = { material.diffuse[0], material.diffuse[1], material.diffuse[2], 1 };
    const float ambientColour[4] = { material.ambient[0], material.ambient[1], material.ambient[2], 1 };
    const float specular[4] = { material.specular[0], material.specular[1], material.specular[2], 1 };
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambientColour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    // Shininess is scaled into GL's 0..128 range and clamped. 0.3 gives 38.4, while 2 is capped at
    // 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(material.shininess * 128.0f, 128.0f));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The client arrays are enabled once here; Draw only repoints them for each mesh.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Each vertex's bones (as scene nodes) and weights, from the first batch
// that reaches it.
void ResolveBones(const PodMesh& mesh, MeshBuffers& buffers)
{
    // A bone of -1 marks an unused slot, which Skin skips, so vertices with fewer influences
    // contribute nothing extra.
    buffers.bones.assign(std::size_t(mesh.vertexCount) * MAX_INFLUENCES, -1);
    buffers.weights.assign(std::size_t(mesh.vertexCount) * MAX_INFLUENCES, 0.0f);
    std::vector<bool> seen(mesh.vertexCount, false);
    // Face indices are 16-bit, matching the GL_UNSIGNED_SHORT used in Draw.
    const std::uint16_t* faces = reinterpret_cast<const std::uint16_t*>(mesh.faces.array.data());
    for (std::uint32_t batch = 0; batch < mesh.batchCount; ++batch) {
        // A batch runs up to the next batch's first face, and the last batch runs to faceCount.
        // With batchFirstFaces {0, 100} and faceCount 250, batch 1 covers faces 100..249, which
        // are indices 300..749.
        const std::uint32_t end = batch + 1 < mesh.batchCount ? mesh.batchFirstFaces[batch + 1] : mesh.faceCount;
        for (std::uint32_t j = mesh.batchFirstFaces[batch] * 3; j < end * 3; ++j) {
            const std::uint16_t v = faces[j];
            // A vertex shared by later batches keeps the bones of the first batch that reached it.
            if (seen[v])
                continue;
            seen[v] = true;
            const std::uint8_t* indices = mesh.GetElements(mesh.boneIndices) + std::size_t(v) * mesh.boneIndices.stride;
            const std::uint8_t* weights = mesh.GetElements(mesh.boneWeights) + std::size_t(v) * mesh.boneWeights.stride;
            for (std::uint32_t k = 0; k < mesh.boneIndices.components; ++k) {
                // Bone indices are local to the batch. Each batch has a row of maxBatchBones
                // entries in batchBones that maps them to scene nodes.
                buffers.bones[v * MAX_INFLUENCES + k] = int(mesh.batchBones[batch * mesh.maxBatchBones + indices[k]]);
                float weight;
                // Weights are either floats or bytes scaled to 0..1; for example, byte 128 becomes
                // about 0.502.
                if (mesh.boneWeights.type == Zobrel::PowerVR::POD_DATA_FLOAT)
                    std::memcpy(&weight, weights + k * 4, 4);
                else
                    weight = float(weights[k]) / 255.0f;
                buffers.weights[v * MAX_INFLUENCES + k] = weight;
            }
        }
    }
}

// positions.stride is the interleaved vertex size, so the vertex buffer holds the whole
// interleaved array. Skinned meshes are created as stream buffers because Measure refills them for
// every draw.
std::vector<MeshBuffers> MakeBuffers(const PodScene& scene)
{
    std::vector<MeshBuffers> all;
    for (std::uint32_t node = 0; node < scene.meshNodeCount; ++node) {
        MeshBuffers buffers;
        const PodMesh& mesh = scene.meshes[std::size_t(scene.nodes[node].index)];
        buffers.mesh = &mesh;
        buffers.node = int(node);
        buffers.world = scene.GetWorldMatrix(int(node));
        glGenBuffers(1, &buffers.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertexCount) * mesh.positions.stride, mesh.interleaved.data(),
            mesh.IsSkinned() ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        glGenBuffers(1, &buffers.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
        // faceCount * 6 bytes holds three 16-bit indices per triangle.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.faceCount) * 6, mesh.faces.array.data(), GL_STATIC_DRAW);
        if (mesh.IsSkinned())
            ResolveBones(mesh, buffers);
        all.push_back(std::move(buffers));
    }
    return all;
}

// Matrices are built for every scene node, not just bones, so a bone index from ResolveBones can
// be used directly.
void ComputeBoneMatrices(const PodScene& scene, MeshBuffers& buffers)
{
    buffers.boneMatrices.resize(scene.nodes.size());
    buffers.normalMatrices.resize(scene.nodes.size());
    for (std::size_t bone = 0; bone < scene.nodes.size(); ++bone) {
        buffers.boneMatrices[bone] = scene.GetBoneWorldMatrix(buffers.node, int(bone));
        Matrix44 rotation = buffers.boneMatrices[bone];
        // Zeroing both the last column and the bottom row removes translation in either convention
        // before inverting.
        rotation._14 = rotation._24 = rotation._34 = 0.0f;
        rotation._41 = rotation._42 = rotation._43 = 0.0f;
        // The inverse transpose of the linear part keeps normals perpendicular to surfaces under
        // non-uniform scale.
        buffers.normalMatrices[bone] = rotation.CalcInversed().CalcTransposed();
    }
}

void Skin(const MeshBuffers& buffers, std::vector<std::uint8_t>& out)
{
    const std::vector<Matrix44>& boneMatrices = buffers.boneMatrices;
    const std::vector<Matrix44>& normalMatrices = buffers.normalMatrices;
    const PodMesh& mesh = *buffers.mesh;
    // Skinning starts from the bind-pose copy on every call, so results never accumulate across
    // draws. Texture coordinates pass through unchanged.
    out.assign(mesh.interleaved.begin(), mesh.interleaved.end());
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
        std::uint8_t* vertex = out.data() + std::size_t(v) * mesh.positions.stride;
        const Vector3 position = Load3(vertex);
        const Vector3 normal = Load3(vertex + mesh.normals.offset);
        Vector3 skinnedPosition;
        Vector3 skinnedNormal;
        for (int k = 0; k < MAX_INFLUENCES; ++k) {
            const int bone = buffers.bones[v * MAX_INFLUENCES + k];
            if (bone < 0)
                continue;
            const float weight = buffers.weights[v * MAX_INFLUENCES + k];
            skinnedPosition += boneMatrices[std::size_t(bone)].TransformVector(position) * weight;
            skinnedNormal += normalMatrices[std::size_t(bone)].TransformDirection(normal) * weight;
        }
        // Twelve bytes is three floats, overwriting position and normal in place within the
        // vertex.
        std::memcpy(vertex, &skinnedPosition, 12);
        std::memcpy(vertex + mesh.normals.offset, &skinnedNormal, 12);
    }
}

void Draw(const MeshBuffers& buffers)
{
    const PodMesh& mesh = *buffers.mesh;
    const GLsizei stride = GLsizei(mesh.positions.stride);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
    // With a buffer bound, the pointer arguments are byte offsets into it: positions at 0, normals
    // and UVs at their offsets.
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(std::uintptr_t(mesh.normals.offset)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(std::uintptr_t(mesh.uvSets[0].offset)));
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.faceCount * 3), GL_UNSIGNED_SHORT, nullptr);
}

double Measure(Zobrel::GlxWindow& window, const char* file, int draws)
{
    PodScene scene = ReadPodFixture(file);
    const ModelFrameSetup setup = MakeGridSetup(scene, draws);
    SetStates(setup, scene);
    std::vector<MeshBuffers> meshes = MakeBuffers(scene);
    // The pose is set once, from frame 0 of draw 1, and all skinned draws use it.
    scene.SetFrame(DrawFrame(scene, 0, 1));
    for (MeshBuffers& buffers : meshes)
        if (buffers.mesh->IsSkinned())
            ComputeBoneMatrices(scene, buffers);
    std::vector<std::uint8_t> skinned;
    const double median = MedianFrameMilliseconds([&] {
        glClearColor(0.125f, 0.125f, 0.125f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const Matrix44& placement : setup.placements) {
            for (const MeshBuffers& buffers : meshes) {
                const bool skinnedMesh = buffers.mesh->IsSkinned();
                // Skinned vertices already include the node's world transform through the bone
                // matrices, so only the placement and view apply. Other meshes prepend their world
                // matrix.
                const Matrix44 modelView = (skinnedMesh ? placement : buffers.world.Multiply(placement)).Multiply(setup.view);
                glLoadMatrixf(&modelView._11);
                if (skinnedMesh) {
                    // Skinning and re-upload happen per draw, not per frame, so the CPU cost grows
                    // with MAN_DRAWS.
                    Skin(buffers, skinned);
                    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
                    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(skinned.size()), skinned.data());
                }
                Draw(buffers);
            }
        }
        window.PresentFrame();
        glFinish();
    });
    // Only the buffers are deleted here; the texture from main is shared by both measurements.
    for (MeshBuffers& buffers : meshes) {
        glDeleteBuffers(1, &buffers.vertices);
        glDeleteBuffers(1, &buffers.indices);
    }
    return median;
}

} // namespace

int main()
{
    Zobrel::GlxWindow window(WIDTH, HEIGHT);
    // A current context is required before any GL call, including MakeTexture.
    if (!window.Valid() || !window.MakeContextCurrent()) {
        std::fprintf(stderr, "%s\n", window.Error().c_str());
        return 1;
    }
    const GLuint texture = MakeTexture();
    // The raw figure is printed under the name the model benchmark uses as its yardstick, with no
    // yardstick of its own.
    PrintFigure(HeadFigure(), Measure(window, "Head.pod", HEAD_DRAWS), "ms", "");
    PrintFigure(ManFigure(), Measure(window, "man.pod", MAN_DRAWS), "ms", "");
    glDeleteTextures(1, &texture);
    return 0;
}
