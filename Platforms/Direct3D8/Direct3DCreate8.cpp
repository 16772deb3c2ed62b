/*
 * Creates the Direct3D object for whichever implementation was selected. For OpenGL it turns the
 * probe's answer into device caps and withdraws compressed formats that the driver lacks.
 * g_unavailableReason is cleared at the start of each call, so it only ever describes the latest
 * call.
 */
#include "Platforms/Direct3D8/Direct3D8.h"

#include "Platforms/Direct3D8/DeviceBase.h"
#include "Platforms/Direct3D8/Direct3DObject.h"
#include "Platforms/Direct3D8/OpenGLCapabilities.h"
#include "Platforms/Direct3D8/RecordingDevice.h"
#include "Platforms/Direct3D8/TextureFormatTable.h"

#include <algorithm>

namespace Zobrel {
namespace {

Direct3DImplementation g_implementation = Direct3DImplementation::OpenGL;
std::string g_unavailableReason;

// A negative texture size becomes 0, lights are capped at 8 and clip planes at MAX_CLIP_PLANES. A
// driver reporting 16 clip planes, for example, is given 6.
D3DCAPS8 CapsOf(const Detail::OpenGLCapabilities& gl)
{
    D3DCAPS8 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.MaxTextureWidth = caps.MaxTextureHeight = DWORD(std::max(gl.maxTextureSize, 0));
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = 2;
    caps.MaxActiveLights = DWORD(std::min(gl.maxLights, 8));
    caps.MaxUserClipPlanes = DWORD(std::min(gl.maxClipPlanes, int(Detail::MAX_CLIP_PLANES)));
    return caps;
}

} // namespace

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    g_unavailableReason.clear();
    if (sdkVersion != D3D_SDK_VERSION) {
        g_unavailableReason = "Direct3D 8 runtime version mismatch";
        return nullptr;
    }
    // Every object reports this fixed display mode, and CheckDeviceType accepts only its format as
    // the display format.
    const D3DDISPLAYMODE mode = {1280, 1024, 60, D3DFMT_X8R8G8B8};
    switch (g_implementation) {
    case Direct3DImplementation::Unavailable:
        g_unavailableReason = "OpenGL is switched off";
        return nullptr;
    case Direct3DImplementation::Recording:
        return new Detail::Direct3DObject(true, RecordingDevice::Caps(), mode);
    case Direct3DImplementation::OpenGL:
        break;
    }
    // ProbeOpenGL probes only once per process, so every later call reuses the first answer,
    // including an unusable one.
    const Detail::OpenGLCapabilities& gl = Detail::ProbeOpenGL();
    if (!gl.usable) {
        g_unavailableReason = gl.reason;
        return nullptr;
    }
    // This changes the shared format table for all later CheckDeviceFormat calls; nothing here
    // turns the formats back on.
    if (!gl.s3tc) {
        for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5})
            SetTextureFormatAccepted(format, false);
    }
    return new Detail::Direct3DObject(false, CapsOf(gl), mode);
}

std::string Direct3DUnavailableReason() { return g_unavailableReason; }

void BeginProbingDirect3D() { Detail::BeginProbingOpenGL(); }

void SelectDirect3DImplementation(Direct3DImplementation implementation) { g_implementation = implementation; }

void SimulateDeviceLost(IDirect3DDevice8* device, HRESULT cooperativeLevel)
{
    // Devices not derived from DeviceBase, and a null device, are left untouched.
    if (auto* ours = dynamic_cast<Detail::DeviceBase*>(device))
        ours->SimulateLoss(cooperativeLevel);
}

} // namespace Zobrel
