/*
 * Sets the engine up for the actor benchmarks. The constructor creates the file, bundle and
 * variable subsystems, writes the sprite picture into a folder of its own under /tmp, and opens
 * the window and the Direct3D device. StartServices then registers the classes, mounts the folder
 * and brings up textures, rendering and fonts. A window or device failure leaves error set and
 * started false, so the destructor tears down only the render services that were made. RenderFrame
 * and SceneFrame each drive one frame and assume a started engine.
 */
#include "ActorBenchEngine.h"

#include "BenchDevice.h"
#include "SpriteScene.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Render/FontSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/OpenGL.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace Zobrel;

namespace VandrilBench {

namespace {

    void WriteSpritePng(const std::string& path)
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, out);
        png_set_IHDR(png, info, SPRITE_SIZE, SPRITE_SIZE, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const std::vector<uint32_t> pixels = MakeSpritePixels();
        std::vector<png_byte> row(size_t(SPRITE_SIZE) * 4);
        for (int y = 0; y < SPRITE_SIZE; ++y) {
            for (int x = 0; x < SPRITE_SIZE; ++x) {
                const uint32_t p = pixels[size_t(y * SPRITE_SIZE + x)];
                // Pixels are packed as ARGB in a 32-bit word and reordered to PNG's R, G, B, A, so
                // 0xFF202020 becomes 20 20 20 FF.
                const png_byte rgba[4] = { png_byte(p >> 16), png_byte(p >> 8), png_byte(p), png_byte(p >> 24) };
                std::copy(rgba, rgba + 4, &row[size_t(x) * 4]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
    }

    // Kept at file scope because SetCurrentCanvas is handed its address, and the destructor clears
    // that before the canvas could go away.
    wxWidgets::DxCanvas canvas;

} // namespace

ActorBenchEngine::ActorBenchEngine()
    : folder("/tmp/vandril-actor-bench-" + std::to_string(getpid()))
    , window(WIDTH, HEIGHT)
{
    // As the program's start-up does: the file system is found through the
    // platform's installed accessor.
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<BundleSystem>::Create();
    SubSystemSingleton<VarManager>::Create();
    std::filesystem::create_directories(folder);
    // Written before any early return, so the folder exists whenever the engine does and the
    // destructor removes it in every case.
    WriteSpritePng(folder + "/sprite.png");
    if (!window.Valid()) {
        error = window.Error();
        return;
    }
    direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    // Without a Direct3D object no device is tried; either failure leaves StartServices unrun.
    device = direct3D ? CreateBenchDevice(direct3D, window) : nullptr;
    if (!device) {
        error = "no Direct3D device";
        return;
    }
    StartServices();
}

void ActorBenchEngine::StartServices()
{
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
    RegisterActorClasses();
    BundleSystem::GetInstance()->MountDirectory(folder);
    // The canvas gets the device pointers before it is made current and before the device textures
    // and the render system are created.
    canvas.direct3D = direct3D;
    canvas.device = device;
    wxWidgets::SetCurrentCanvas(&canvas);
    wxWidgets::InstallDeviceTextures();
    SubSystemSingleton<TextureManager>::Create();
    SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
    SubSystemSingleton<FontSystem>::Create();
    RenderSystem::GetInstance()->ResetRenderStates();
    started = true;
}

ActorBenchEngine::~ActorBenchEngine()
{
    // Render services are destroyed in the reverse order of their creation, and only when
    // StartServices ran.
    if (started) {
        SubSystemSingleton<FontSystem>::Destroy();
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Destroy();
        SubSystemSingleton<TextureManager>::Destroy();
        wxWidgets::SetCurrentCanvas(nullptr);
    }
    // The device is released before the Direct3D object that created it.
    if (device)
        device->Release();
    if (direct3D)
        direct3D->Release();
    std::filesystem::remove_all(folder);
}

void ActorBenchEngine::RenderFrame(const std::function<void()>& draw)
{
    RenderSystem* render = RenderSystem::GetInstance();
    render->BeginFrame();
    render->SetViewport({ 0, 0 }, { WIDTH, HEIGHT });
    render->SetProjection2d(0, 0, WIDTH, HEIGHT);
    render->ClearScreen(Color(0xFF202020u));
    draw();
    render->EndFrame();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // glFinish waits until the GPU has finished, so a timed frame includes its drawing and not
    // only its submission.
    glFinish();
}

void ActorBenchEngine::SceneFrame(Actor& root)
{
    // One 16 ms step; resources are then loaded for the render and unloaded after it, in the game
    // loop's order.
    root.SafeUpdate(16);
    root.LoadResources();
    RenderFrame([&] { root.Render(); });
    root.UnloadResources();
}

} // namespace VandrilBench
