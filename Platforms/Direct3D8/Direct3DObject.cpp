/*
 * Answers adapter queries for the single default adapter from the caps and display mode given at
 * construction, and creates either an OpenGL device or a recording device. Only windowed HAL
 * devices with at most one back buffer and, when an automatic depth buffer is asked for, a D16
 * one, get past CreateDevice. Texture formats are judged by the shared format table, which
 * Direct3DCreate8 may already have narrowed.
 */
#include "Platforms/Direct3D8/Direct3DObject.h"

#include "Platforms/Direct3D8/OpenGLDevice.h"
#include "Platforms/Direct3D8/RecordingDevice.h"
#include "Platforms/Direct3D8/TextureFormatTable.h"

#include <new>

namespace Zobrel::Detail {

Direct3DObject::Direct3DObject(bool recording, const D3DCAPS8& caps, const D3DDISPLAYMODE& mode)
    : recording_(recording)
    , caps_(caps)
    , mode_(mode)
{
}

HRESULT Direct3DObject::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != D3DADAPTER_DEFAULT || !mode)
        return D3DERR_INVALIDCALL;
    *mode = mode_;
    return D3D_OK;
}

HRESULT Direct3DObject::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                        D3DFORMAT backBufferFormat, BOOL windowed)
{
    if (adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    // Only 32-bit back buffers, with or without alpha, are accepted. A full-screen request answers
    // D3DERR_NOTAVAILABLE rather than D3DERR_INVALIDCALL.
    const bool backBufferOk = backBufferFormat == D3DFMT_X8R8G8B8 || backBufferFormat == D3DFMT_A8R8G8B8;
    if (type != D3DDEVTYPE_HAL || displayFormat != mode_.Format || !backBufferOk || !windowed)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// The adapter format is ignored. Usage flags are tested in order, depth-stencil first, so a
// request carrying both depth-stencil and render-target usage is judged as depth-stencil and
// passes only for D16.
HRESULT Direct3DObject::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                          D3DRESOURCETYPE resourceType, D3DFORMAT format)
{
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return format == D3DFMT_D16 ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_RENDERTARGET)
        return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    // Any resource type other than a texture or surface is refused before the format table is
    // consulted.
    if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE)
        return D3DERR_NOTAVAILABLE;
    return IsTextureFormatAccepted(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3DObject::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || !caps)
        return D3DERR_INVALIDCALL;
    *caps = caps_;
    return D3D_OK;
}

HRESULT Direct3DObject::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
                                     D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || !parameters || !parameters->Windowed
        || parameters->BackBufferCount > 1)
        return D3DERR_INVALIDCALL;
    if (parameters->EnableAutoDepthStencil && parameters->AutoDepthStencilFormat != D3DFMT_D16)
        return D3DERR_INVALIDCALL;
    // The device takes a copy, so filling in the window from focusWindow never changes the
    // caller's parameters.
    D3DPRESENT_PARAMETERS kept = *parameters;
    if (!kept.hDeviceWindow)
        kept.hDeviceWindow = focusWindow;
    // A recording device may run without any window; an OpenGL device needs one.
    if (!recording_ && !kept.hDeviceWindow)
        return D3DERR_INVALIDCALL;
    // Only std::bad_alloc is turned into E_OUTOFMEMORY; any other exception from a device
    // constructor propagates to the caller.
    try {
        if (recording_)
            *device = new RecordingDevice(kept);
        else
            *device = new OpenGLDevice(kept, caps_);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

} // namespace Zobrel::Detail
