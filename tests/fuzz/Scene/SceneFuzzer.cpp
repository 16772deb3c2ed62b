// Loads the input as a scene file (text or binary archive, whichever it looks
// like) through CreateSceneFromFile, then updates, renders on a recording
// device, clones and deletes the tree. A damaged scene must end in the
// engine's fatal error, never in a crash: here the fatal error throws instead
// of ending the process, so the fuzzer can go on.
//
// Seeds: tests/fixtures/Scene.

#include "Common/Animation/AnimationClasses.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Render/TextureManager.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Scene/SceneFiles.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/RecordingDevice.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Zobrel;

namespace {

struct FatalError {};

} // namespace

namespace Zobrel {

void PanicError(const char*, int, const char*)
{
    throw FatalError {};
}

void PanicErrorString(const char*, int, const std::string&)
{
    throw FatalError {};
}

} // namespace Zobrel

namespace {

const std::string& Folder()
{
    static const std::string folder = "/tmp/vandril-fuzz-scene-" + std::to_string(getpid());
    return folder;
}

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<BundleSystem>::Create();
    SubSystemSingleton<VarManager>::Create();
    FileSystem::GetInstance()->CreateDirectory(Folder(), true);
    BundleSystem::GetInstance()->MountDirectory(Folder());
    SelectDirect3DImplementation(Direct3DImplementation::Recording);
    static wxWidgets::DxCanvas canvas;
    canvas.direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = RecordingDevice::DefaultParameters();
    IDirect3DDevice8* device = nullptr;
    canvas.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device);
    canvas.device = device;
    wxWidgets::SetCurrentCanvas(&canvas);
    wxWidgets::InstallDeviceTextures();
    SubSystemSingleton<TextureManager>::Create();
    SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
}

void Render(Actor& root)
{
    RenderSystem* renderSystem = RenderSystem::GetInstance();
    root.LoadResources();
    renderSystem->BeginFrame();
    root.Render();
    renderSystem->EndFrame();
    root.UnloadResources();
    static_cast<RecordingDevice*>(wxWidgets::GetCurrentCanvas()->device)->ClearCalls();
}

void Exercise(Actor& root)
{
    root.SafeUpdate(120);
    root.PlayAnimation(0);
    root.SafeUpdate(260);
    Render(root);
    root.HitTest(Vector2(10.0f, 10.0f));
    std::unique_ptr<Actor> copy(root.CloneRecursive());
    copy->SafeUpdate(16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    const std::string path = Folder() + "/fuzz.scene";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    Actor* root = nullptr;
    try {
        root = CreateSceneFromFile("fuzz.scene");
        Exercise(*root);
    } catch (const FatalError&) {
    }
    // A killed root is deleted with the killed actors.
    if (root && root->IsAlive())
        delete root;
    Actor::DeleteKilledActors();
    SetFrameOpen(false);
    return 0;
}
