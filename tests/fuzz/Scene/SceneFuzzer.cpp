// Loads the input as a scene file (text or binary archive, whichever it looks
// like) through CreateSceneFromFile, then updates, loads, renders on a
// recording device, unloads, hit-tests, clones and deletes the tree; the
// actor library's classes take part. A damaged scene must end in the
// engine's fatal error, never in a crash: here the fatal error throws instead
// of ending the process, so the fuzzer can go on.
//
// Seeds: tests/fixtures/Scene.

#include "Common/Actors/ActorClasses.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Core/Fatal.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Scene/SceneFiles.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileAttributes.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "tests/fuzz/Support/RecordingEngine.h"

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
    RegisterActorClasses();
    VandrilFuzz::StartRecordingEngine();
    FileSystem::GetInstance()->CreateDirectory(Folder(), true);
    BundleSystem::GetInstance()->MountDirectory(Folder());
    // A picture for the scenes' texture paths (other names get the
    // stand-by), 2 x 2: an opaque and a transparent column.
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
        0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02,
        0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00,
        0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00,
        0x44, 0x0C, 0x60, 0x12, 0xCC, 0x00, 0x00, 0x2B, 0xE6, 0x03, 0xFD, 0x12,
        0xA7, 0x8E, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
        0x42, 0x60, 0x82 };
    if (FILE* out = std::fopen((Folder() + "/pic.png").c_str(), "wb")) {
        std::fwrite(kPng, 1, sizeof kPng, out);
        std::fclose(out);
    }
    // Its texels are kept, so hit tests read them.
    if (FILE* out = std::fopen((Folder() + "/.attributes").c_str(), "wb")) {
        std::fputs("'pic.png' PixelAccess 'true'\n", out);
        std::fclose(out);
    }
    FileAttributes::GetInstance()->LoadAll();
}

void Render(Actor& root)
{
    RenderSystem* renderSystem = RenderSystem::GetInstance();
    root.LoadResources();
    renderSystem->BeginFrame();
    root.Render();
    renderSystem->EndFrame();
    root.UnloadResources();
    VandrilFuzz::ClearRecordedCalls();
}

void Exercise(Actor& root)
{
    root.SafeUpdate(120);
    root.PlayAnimation(0);
    root.SafeUpdate(260);
    Render(root);
    for (const Vector2& point : { Vector2(0.0f, 0.0f), Vector2(10.0f, 10.0f), Vector2(-20.0f, 35.0f),
             Vector2(150.0f, 90.0f) })
        root.HitTest(point);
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
