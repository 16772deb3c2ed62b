#pragma once

#include "Common/DirectX/DiscardableResource.h"
#include "Platforms/Direct3D8/Direct3D8.h"

#include <vector>

namespace Zobrel::wxWidgets {

// The canvas's additional swap chain and its depth surface; nothing in the
// program creates one, but the canvas keeps the slot and its reset rule.
struct SwapChain : DiscardableResource {
    IUnknown* swapChain = nullptr;
    IDirect3DSurface8* depthStencil = nullptr;

    void OnDeviceLost() override;
};

// The part of the canvas window that owns the Direct3D object and device and
// the device objects to give up before a reset.
class DxCanvas {
public:
    DxCanvas() = default;
    DxCanvas(const DxCanvas&) = delete;
    DxCanvas& operator=(const DxCanvas&) = delete;
    // Gives up every resource still listed.
    virtual ~DxCanvas();

    void AddResource(DiscardableResource* resource);
    // Removes its first entry; nothing when absent.
    void RemoveResource(DiscardableResource* resource);
    void NotifyResourcesLost();

    IDirect3D8* direct3D = nullptr;
    IDirect3DDevice8* device = nullptr;
    std::vector<DiscardableResource*> resources;
};

// The canvas whose device every drawing call uses; null before the render
// window made one.
DxCanvas* GetCurrentCanvas();
void SetCurrentCanvas(DxCanvas* canvas);
// The device of the current canvas (null without one).
IDirect3DDevice8* GetCurrentDevice();

// Set by start-up before the window exists: devices get a 16-bit depth buffer.
bool IsDepthBufferEnabled();
void SetDepthBufferEnabled(bool enabled);

} // namespace Zobrel::wxWidgets
