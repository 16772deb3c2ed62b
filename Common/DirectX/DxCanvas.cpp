/*
 * Keeps the process-wide current canvas and depth-buffer choice, and each canvas's list of
 * device-memory objects. NotifyResourcesLost and the destructor tell every listed object to give
 * up its device objects, and each owner makes them again on next use.
 */
#include "Common/DirectX/DxCanvas.h"

#include <algorithm>

namespace Zobrel::wxWidgets {
namespace {

DxCanvas* g_currentCanvas = nullptr;
bool g_depthBuffer = false;

} // namespace

void SwapChain::OnDeviceLost()
{
    if (swapChain)
        swapChain->Release();
    if (depthStencil)
        depthStencil->Release();
    // Nulled after release so that a later reset or the canvas's destructor releases nothing
    // twice.
    swapChain = nullptr;
    depthStencil = nullptr;
}

DxCanvas::~DxCanvas()
{
    // A resource may remove itself while it is told; work on a copy.
    const auto listed = resources;
    for (DiscardableResource* resource : listed)
        resource->OnDeviceLost();
    resources.clear();
    if (g_currentCanvas == this)
        g_currentCanvas = nullptr;
}

void DxCanvas::AddResource(DiscardableResource* resource) { resources.push_back(resource); }

void DxCanvas::RemoveResource(DiscardableResource* resource)
{
    const auto found = std::find(resources.begin(), resources.end(), resource);
    if (found != resources.end())
        resources.erase(found);
}

void DxCanvas::NotifyResourcesLost()
{
    // Works on a copy for the same reason as the destructor: a resource may remove itself while it
    // is being told.
    const auto listed = resources;
    for (DiscardableResource* resource : listed)
        resource->OnDeviceLost();
}

DxCanvas* GetCurrentCanvas() { return g_currentCanvas; }

void SetCurrentCanvas(DxCanvas* canvas) { g_currentCanvas = canvas; }

// Null whenever no canvas is current, including after the current canvas has been destroyed.
IDirect3DDevice8* GetCurrentDevice() { return g_currentCanvas ? g_currentCanvas->device : nullptr; }

bool IsDepthBufferEnabled() { return g_depthBuffer; }

void SetDepthBufferEnabled(bool enabled) { g_depthBuffer = enabled; }

} // namespace Zobrel::wxWidgets
