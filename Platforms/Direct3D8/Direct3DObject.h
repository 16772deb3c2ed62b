/*
 * Declares the Direct3D object. The three members fixed at construction decide every answer it
 * gives and which kind of device CreateDevice makes.
 */
#pragma once

#include "Platforms/Direct3D8/Direct3D8.h"
#include "Platforms/Direct3D8/D3DResources.h"

namespace Zobrel::Detail {

// The Direct3D object: one windowed hardware adapter whose devices are
// OpenGL devices, or recording devices for tests.
class Direct3DObject final : public Counted<IDirect3D8> {
public:
    Direct3DObject(bool recording, const D3DCAPS8& caps, const D3DDISPLAYMODE& mode);

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

private:
    // When true, CreateDevice builds RecordingDevice objects and accepts a request with no window.
    bool recording_;
    // Returned by GetDeviceCaps and handed to every OpenGL device created.
    D3DCAPS8 caps_;
    // Returned by GetAdapterDisplayMode; its Format is the only display format CheckDeviceType
    // accepts.
    D3DDISPLAYMODE mode_;
};

} // namespace Zobrel::Detail
