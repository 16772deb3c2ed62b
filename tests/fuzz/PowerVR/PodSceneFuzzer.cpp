// Feeds damaged POD files to PodScene::ReadFromMemory. A file it accepts must
// be safe for everything the model does with it: every node, bone, camera
// and light is evaluated at the first, a fractional and the last frame, and
// every vertex element and face index the model's skinning and hit test read
// is touched, so the sanitizers see any read outside the data.
//
// Seeds: the files in tests/fixtures/pod.

#include "Platforms/PowerVR/PodScene.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using Zobrel::PowerVR::PodData;
using Zobrel::PowerVR::PodMesh;
using Zobrel::PowerVR::PodScene;

namespace {

volatile float sink;

void Touch(const std::uint8_t* at, std::size_t size)
{
    float sum = 0.0f;
    for (std::size_t i = 0; i < size; ++i)
        sum += at[i];
    sink = sum;
}

void TouchVertex(const PodMesh& mesh, const PodData& record, int vertex, std::size_t elementSize)
{
    if (record.components != 0)
        Touch(mesh.GetElements(record) + std::size_t(vertex) * record.stride, elementSize);
}

int FaceVertex(const PodMesh& mesh, std::size_t position)
{
    if (mesh.faces.array.empty())
        return int(position);
    return mesh.faces.array[position * 2] | mesh.faces.array[position * 2 + 1] << 8;
}

// The skinning walk: each batch's faces, the bones its vertices name.
void SkinMesh(const PodScene& scene, int meshNode, const PodMesh& mesh)
{
    for (std::uint32_t batch = 0; batch < mesh.batchCount; ++batch) {
        for (std::uint32_t k = 0; k < mesh.batchBoneCounts[batch]; ++k)
            scene.GetBoneWorldMatrix(meshNode, int(mesh.batchBones[batch * mesh.maxBatchBones + k]));
        const std::uint32_t end = batch + 1 < mesh.batchCount ? mesh.batchFirstFaces[batch + 1] : mesh.faceCount;
        for (std::size_t j = std::size_t(mesh.batchFirstFaces[batch]) * 3; j < std::size_t(end) * 3; ++j) {
            const int vertex = FaceVertex(mesh, j);
            TouchVertex(mesh, mesh.positions, vertex, 12);
            TouchVertex(mesh, mesh.normals, vertex, 12);
            TouchVertex(mesh, mesh.boneWeights, vertex, mesh.boneIndices.components);
            TouchVertex(mesh, mesh.boneIndices, vertex, mesh.boneIndices.components);
        }
    }
}

void HitTestMesh(const PodMesh& mesh)
{
    if (mesh.stripCount != 0)
        return;
    for (std::size_t j = 0; j < std::size_t(mesh.faceCount) * 3; ++j)
        TouchVertex(mesh, mesh.positions, FaceVertex(mesh, j), 12);
}

void Evaluate(const PodScene& scene)
{
    for (std::size_t node = 0; node < scene.nodes.size(); ++node)
        scene.GetWorldMatrix(int(node));
    for (std::size_t light = 0; light < scene.lights.size(); ++light) {
        scene.GetLightPosition(int(light));
        scene.GetLightDirection(int(light));
    }
    for (std::size_t camera = 0; camera < scene.cameras.size(); ++camera)
        scene.GetCamera(int(camera));
    for (std::uint32_t node = 0; node < scene.meshNodeCount; ++node) {
        const PodMesh& mesh = scene.meshes[scene.nodes[node].index];
        if (mesh.IsSkinned())
            SkinMesh(scene, int(node), mesh);
        HitTestMesh(mesh);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PodScene scene;
    std::string error;
    if (!scene.ReadFromMemory(data, size, error))
        return 0;
    const float last = scene.frameCount > 1 ? float(scene.frameCount - 1) : 0.0f;
    for (float frame : { 0.0f, 0.5f, last }) {
        scene.SetFrame(frame);
        Evaluate(scene);
    }
    return 0;
}
