// Models through the engine's Direct3D model on the OpenGL device, against
// the raw-OpenGL program drawing the same arrays: the lit, textured head a
// hundred times a frame, and the skinned man twenty times a frame, each at a
// new fractional animation frame. Prints each median frame time as a figure
// against its raw-OpenGL yardstick.
#include "BenchDevice.h"
#include "ModelBenchScene.h"
#include "SpriteScene.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Render/Model.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/D3DX8.h"
#include "Platforms/Direct3D8/OpenGL.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Zobrel;
using namespace VandrilBench;
using PowerVR::PodNode;
using PowerVR::PodScene;

namespace {

const ModelColor WHITE;

// The benchmark's light as the scene's first light: directional, shining
// along the setup's direction (a light node's second row points against it).
void UseBenchLight(PodScene& scene, const Vector3& direction)
{
    // Negating and normalising turns the direction the light shines along into a unit vector
    // pointing back towards the light. For example, a direction of (0, 0, -2) gives back = (0, 0,
    // 1).
    const Vector3 back = (-direction).CalcNormalized();
    PodNode node;
    node.name = "BenchLight";
    node.index = 0;
    // Row-major identity with only the second row replaced by back. The node therefore carries no
    // translation, and its orientation alone encodes the light.
    node.matrices = { 1, 0, 0, 0, back.x, back.y, back.z, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    // A scene with no light gets a new node slot and a light entry. A scene that has one keeps its
    // slot count and has only its first light overwritten.
    if (scene.lights.empty()) {
        // Light nodes follow the mesh nodes; later nodes move up by one.
        const int at = int(scene.meshNodeCount);
        // Parent indices are shifted before the insert so each still names the same node
        // afterwards. With meshNodeCount 3, a child whose parent was node 3 ends up pointing at 4.
        // The new node itself is not in the vector yet, so it keeps its own parent value.
        for (PodNode& other : scene.nodes)
            if (other.parent >= at)
                ++other.parent;
        scene.nodes.insert(scene.nodes.begin() + at, node);
        scene.lights.emplace_back();
    } else {
        // This assumes the first light node sits directly after the mesh nodes, the same position
        // the insert branch uses.
        scene.nodes[scene.meshNodeCount] = node;
    }
    // The light is reset to a default PodLight so no attributes from the file's light survive, and
    // only its type is set.
    scene.lights[0] = PowerVR::PodLight();
    scene.lights[0].type = PowerVR::PodLight::DIRECTIONAL;
    // Re-applying the current frame makes the scene recompute its per-frame state with the
    // replaced node.
    scene.SetFrame(scene.GetFrame());
}

D3DMATRIX ToD3D(const Matrix44& m)
{
    D3DMATRIX out;
    // The byte copy is only meaningful because both types hold sixteen floats in the same order;
    // the assert catches a size mismatch at compile time.
    static_assert(sizeof out == sizeof m);
    std::memcpy(&out, &m, sizeof out);
    return out;
}

void SetFrameStates(IDirect3DDevice8* device, const ModelFrameSetup& setup)
{
    const D3DMATRIX view = ToD3D(setup.view);
    // Near-plane half extents from the vertical field of view. With nearZ 1 and fovY of a right
    // angle, halfHeight is tan(45°) = 1, and halfWidth is that times WIDTH/HEIGHT. The raw program
    // passes the same bounds to glFrustum.
    const float halfHeight = setup.nearZ * std::tan(setup.fovY * 0.5f);
    const float halfWidth = halfHeight * float(WIDTH) / float(HEIGHT);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveOffCenterRH(&projection, -halfWidth, halfWidth, -halfHeight, halfHeight, setup.nearZ,
        setup.farZ);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // The ambient level in 0..1 is rounded to a byte and replicated into an opaque grey. For
    // example, 0.2 gives 51.5, truncated to 51, producing 0xFF333333.
    const DWORD ambient = DWORD(setup.ambient * 255.0f + 0.5f);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF000000u | ambient << 16 | ambient << 8 | ambient);
}

// One frame: every placement draws every mesh node of the model, the man at
// its own frame.
void DrawModels(IDirect3DDevice8* device, Model& model, const ModelFrameSetup& setup, bool animate, int frame)
{
    // 0x20 over 255 is about 0.125, the clear grey the raw program uses.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020u, 1.0f, 0);
    device->BeginScene();
    SetFrameStates(device, setup);
    PodScene& scene = *model.GetScene();
    model.BeginRender();
    model.SetLight(0, 0, nullptr);
    for (std::size_t draw = 0; draw < setup.placements.size(); ++draw) {
        // Each placement gets its own animation frame from DrawFrame, so the skinned man is
        // re-posed once per draw.
        if (animate)
            scene.SetFrame(DrawFrame(scene, frame, int(draw)));
        for (std::uint32_t node = 0; node < scene.meshNodeCount; ++node)
            model.DrawMesh(int(node), WHITE, TextureCombine_Modulate, &setup.placements[draw]);
    }
    // This pairs with the SetLight call before the loop, so the light does not stay enabled after
    // the frame.
    model.DisableLight(0);
    model.EndRender();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Waiting for the GL queue to drain makes the measured time include GPU work, not just command
    // submission.
    glFinish();
}

double MeasureModel(IDirect3DDevice8* device, const char* file, int draws, bool animate)
{
    // Order matters here. The grid setup reads the loaded scene, and the bench light is installed
    // before textures load and before any frame is drawn.
    std::unique_ptr<Model> model = Model::Create();
    model->Load(file);
    PodScene& scene = *model->GetScene();
    const ModelFrameSetup setup = MakeGridSetup(scene, draws);
    UseBenchLight(scene, setup.lightDirection);
    model->LoadTextures();
    int frame = 0;
    // frame is captured by reference and incremented on each call, so every measured frame
    // advances the animation.
    const double median = MedianFrameMilliseconds([&] { DrawModels(device, *model, setup, animate, frame++); });
    model->ReleaseTextures();
    return median;
}

} // namespace

int main()
{
    GlxWindow window(WIDTH, HEIGHT);
    if (!window.Valid()) {
        std::fprintf(stderr, "%s\n", window.Error().c_str());
        return 1;
    }
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    IDirect3DDevice8* device = d3d ? CreateBenchDevice(d3d, window, true) : nullptr;
    if (!device) {
        std::fprintf(stderr, "no Direct3D device\n");
        return 1;
    }
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<VarManager>::Create();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<BundleSystem>::Create();
    // Mounting the fixture folder is what lets Model::Load find "Head.pod" and "man.pod" by bare
    // name.
    BundleSystem::GetInstance()->MountDirectory(PodFixtureFolder());
    wxWidgets::DxCanvas canvas;
    canvas.direct3D = d3d;
    canvas.device = device;
    wxWidgets::SetCurrentCanvas(&canvas);
    wxWidgets::InstallDeviceTextures();
    SubSystemSingleton<TextureManager>::Create();
    SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
    RenderSystem::GetInstance()->ResetRenderStates();

    PrintFigure("model " + std::to_string(HEAD_DRAWS) + " lit textured Head.pod",
        MeasureModel(device, "Head.pod", HEAD_DRAWS, false), "ms", HeadFigure());
    PrintFigure("model " + std::to_string(MAN_DRAWS) + " skinned man.pod",
        MeasureModel(device, "man.pod", MAN_DRAWS, true), "ms", ManFigure());

    // Teardown runs in reverse order of creation. The canvas drops its resources and is unhooked
    // before the device and Direct3D object are released.
    SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Destroy();
    SubSystemSingleton<TextureManager>::Destroy();
    canvas.NotifyResourcesLost();
    wxWidgets::SetCurrentCanvas(nullptr);
    canvas.device = nullptr;
    canvas.direct3D = nullptr;
    SubSystemSingleton<BundleSystem>::Destroy();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Destroy();
    SubSystemSingleton<VarManager>::Destroy();
    device->Release();
    d3d->Release();
    return 0;
}
