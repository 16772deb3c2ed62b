// Feeds damaged POD files to the scene reader. A file it accepts must be safe
// for everything a model does with it: every node, bone, camera and light is
// evaluated at the first, a fractional and the last frame, each skinned mesh
// is skinned into a buffer of its vertices, and a fixed ray is tested against
// every mesh, through a model without a device. Fatal errors throw here (a
// skinned mesh's unknown weight type ends in one), so the fuzzer goes on.
//
// Seeds: the files in tests/fixtures/pod.

#include "Common/Render/Model.h"
#include "Common/Render/RenderSystem.h"
#include "Platforms/PowerVR/PodScene.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using Zobrel::Matrix44;
using Zobrel::Vector3;
using Zobrel::PowerVR::PodMesh;
using Zobrel::PowerVR::PodScene;

// Models draw through the platform's render system; nothing draws here.
Zobrel::RenderSystem* Zobrel::RenderSystem::GetInstance()
{
    return nullptr;
}

namespace {

// The device-free half of a model over a scene read from memory.
class SceneModel final : public Zobrel::Model {
public:
    explicit SceneModel(std::unique_ptr<PodScene> read) { scene = std::move(read); }

    void BeginRender() override {}
    void EndRender() override {}
    void SetLight(int, int, const Matrix44*) override {}
    void DisableLight(int) override {}
    void DrawMesh(int, const Zobrel::ModelColor&, int, const Matrix44*) override {}

    // As the Direct3D model does it: skinned meshes are tested against the
    // skinned positions, others against their own.
    bool HitTestNode(int meshNode, Vector3 origin, Vector3 direction) override
    {
        const PodMesh& mesh = GetMesh(meshNode);
        if (!mesh.IsSkinned())
            return HitTest(origin, direction, mesh, meshNode, mesh.GetElements(mesh.positions), int(mesh.positions.stride));
        const bool withNormals = mesh.normals.components != 0;
        const int size = withNormals ? 24 : 12;
        std::vector<std::uint8_t> skinned(std::size_t(mesh.vertexCount) * std::size_t(size));
        SkinMesh(mesh, meshNode, skinned.data(), size, withNormals);
        return HitTest(origin, direction, mesh, meshNode, skinned.data(), size);
    }
};

void Evaluate(SceneModel& model)
{
    const PodScene& scene = *model.GetScene();
    for (std::size_t node = 0; node < scene.nodes.size(); ++node)
        scene.GetWorldMatrix(int(node));
    for (std::size_t light = 0; light < scene.lights.size(); ++light) {
        scene.GetLightPosition(int(light));
        scene.GetLightDirection(int(light));
    }
    for (std::size_t camera = 0; camera < scene.cameras.size(); ++camera)
        scene.GetCamera(int(camera));
    for (std::uint32_t node = 0; node < scene.meshNodeCount; ++node) {
        try {
            model.HitTestNode(int(node), { 0.1f, 0.2f, 100.0f }, { 0.0f, 0.0f, -1.0f });
        } catch (const VandrilFuzz::FatalError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto scene = std::make_unique<PodScene>();
    std::string error;
    if (!scene->ReadFromMemory(data, size, error))
        return 0;
    SceneModel model(std::move(scene));
    PodScene& read = *model.GetScene();
    const float last = read.frameCount > 1 ? float(read.frameCount - 1) : 0.0f;
    for (float frame : { 0.0f, 0.5f, last }) {
        read.SetFrame(frame);
        Evaluate(model);
    }
    return 0;
}
