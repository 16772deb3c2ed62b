/*
 * Starts the engine's drawing services over a recording Direct3D 8 device, once per process, in
 * the order the program uses. Each service is created after those it reaches: files, bundles and
 * variables first, then the device and its canvas, then the textures, the render system and the
 * fonts. ClearRecordedCalls reaches the device through the canvas made current here, so it must
 * come after StartRecordingEngine.
 */
#include "tests/fuzz/Support/RecordingEngine.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Render/FontSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/RecordingDevice.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"

namespace VandrilFuzz {

using namespace Zobrel;

void StartRecordingEngine()
{
    // The guard makes every later call return at once.
    static bool started = false;
    if (started)
        return;
    started = true;
    // As the program's start-up does: the file system is found through the
    // platform's installed accessor.
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<BundleSystem>::Create();
    SubSystemSingleton<VarManager>::Create();
    // Selected before Direct3DCreate8, so the device created from it is a recording one, which the
    // cast in ClearRecordedCalls relies on.
    SelectDirect3DImplementation(Direct3DImplementation::Recording);
    // Static, because it stays the current canvas after this function returns.
    static wxWidgets::DxCanvas canvas;
    canvas.direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = RecordingDevice::DefaultParameters();
    IDirect3DDevice8* device = nullptr;
    canvas.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device);
    canvas.device = device;
    // The canvas becomes current once its device exists and before the services that draw with it
    // are created.
    wxWidgets::SetCurrentCanvas(&canvas);
    wxWidgets::InstallDeviceTextures();
    SubSystemSingleton<TextureManager>::Create();
    SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
    SubSystemSingleton<FontSystem>::Create();
}

void ClearRecordedCalls()
{
    // Assumes that the current canvas's device is the one StartRecordingEngine made.
    static_cast<RecordingDevice*>(wxWidgets::GetCurrentCanvas()->device)->ClearCalls();
}

} // namespace VandrilFuzz
