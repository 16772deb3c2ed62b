/*
 * Declares the IDirect3DDevice8 base the concrete devices derive from: the interface entry points,
 * the hooks they override, and protected accessors to the cached state and bindings. Resources
 * call the bookkeeping hooks as they are created and destroyed, and the device reports each
 * accepted state change through OnStateChanged with a StateChange value. Derived draw calls are
 * expected to run the Check* helpers first and then read the state and bindings through the
 * accessors.
 */
#pragma once

#include "Platforms/Direct3D8/D3DResources.h"
#include "Platforms/Direct3D8/DeviceState.h"
#include "Platforms/Direct3D8/Direct3D8.h"

#include <array>
#include <memory>
#include <unordered_set>

namespace Zobrel::Detail {

// What changed, so that a device can bring its own state up to date lazily.
enum class StateChange {
    RenderState,
    StageState,
    Texture,
    // Separate from Transform because SetTransform reports only world changes with it.
    World,
    // Covers view, projection and the per-stage texture matrices.
    Transform,
    // Also sent when the viewport follows a newly bound target.
    Viewport,
    ClipPlane,
    Material,
    Light,
    // Sent on every successful SetRenderTarget, changed or not.
    RenderTarget,
    VertexFormat,
    // Sent once after Reset has replaced the whole state block.
    Everything,
};

// The behaviour both devices share: the state block with Direct3D's
// defaults, argument checks, render targets, resources, and the
// cooperative level with its reset rules (a reset fails while default-pool
// resources are alive, and puts the default state back).
class DeviceBase : public IDirect3DDevice8 {
public:
    DeviceBase(const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps);
    ~DeviceBase() override;

    // Returns the count after the increment.
    ULONG AddRef() override { return references_.Add(); }
    ULONG Release() override;

    // Returns the level held in cooperativeLevel_, which SimulateLoss and Reset set.
    HRESULT TestCooperativeLevel() override { return cooperativeLevel_; }
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetVertexShader(DWORD fvf) override;
    HRESULT GetVertexShader(DWORD* fvf) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT GetClipPlane(DWORD index, float* plane) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;

    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;

    // Resource bookkeeping, called by the resources themselves.
    void OnChildCreated(DeviceChild& child);
    virtual void OnChildDestroyed(DeviceChild& child);
    virtual void OnTextureDestroyed(D3DTexture&) {}
    virtual void OnBufferDestroyed(D3DBuffer&) {}
    // Fetches a level the device holds back into memory; false when it cannot.
    virtual bool ReadBackLevel(D3DTexture& texture, UINT level, BYTE* pixels);
    virtual void OnTextureChanged(D3DTexture&) {}

    // Any HRESULT may be stored; D3DERR_DEVICELOST makes Reset fail until the level is set again.
    void SimulateLoss(HRESULT cooperativeLevel) { cooperativeLevel_ = cooperativeLevel; }
    // The window went away before the device did.
    virtual void OnWindowDestroyed() { window_ = nullptr; }

protected:
    // Default is a no-op; it is called only after a setter has stored a value.
    virtual void OnStateChanged(StateChange) {}

    // Checks common to every draw; the vertex count the primitive takes.
    HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT& vertexCount) const;
    HRESULT CheckBufferDraw(UINT firstVertex, UINT vertexCount) const;
    // Also checks that every index stays inside the vertex buffer: indices
    // come from model files, and OpenGL would read past the buffer.
    HRESULT CheckIndexedDraw(D3DPRIMITIVETYPE type, UINT startIndex, UINT primitiveCount, const uint16_t*& indices,
                             UINT& indexCount) const;
    // Static because the count depends only on the primitive type and count.
    static UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

    const DeviceState& State() const { return state_; }
    // stage must be below D3D_MAX_TEXTURE_STAGES; the array is indexed directly.
    IDirect3DBaseTexture8* BoundTexture(DWORD stage) const { return textures_[stage]; }
    // Dereferences target_, so it assumes a target is bound.
    D3DSurface& CurrentTarget() const { return *target_; }
    // Null when depth is unbound, otherwise always the device's own depth buffer.
    D3DSurface* CurrentDepth() const { return depth_; }
    D3DSurface& BackBuffer() const { return *backBuffer_; }
    const D3DPRESENT_PARAMETERS& Parameters() const { return parameters_; }
    D3DVertexBuffer* StreamBuffer() const { return streamBuffer_; }
    UINT StreamStride() const { return streamStride_; }
    D3DIndexBuffer* IndexBuffer() const { return indexBuffer_; }
    UINT BaseVertexIndex() const { return baseVertexIndex_; }
    HWND Window() const { return window_; }
    bool InScene() const { return inScene_; }

private:
    void ApplyParameters(const D3DPRESENT_PARAMETERS& parameters);
    void SetTargetSurface(D3DSurface* target);
    void ReleaseBindings();
    void ViewportToTarget();

    // The device's own reference count; reaching zero deletes the device in Release.
    ReferenceCount references_;
    D3DPRESENT_PARAMETERS parameters_;
    D3DCAPS8 caps_;
    HWND window_ = nullptr;
    DeviceState state_;
    // Each non-null entry holds a reference taken through Assign.
    std::array<IDirect3DBaseTexture8*, D3D_MAX_TEXTURE_STAGES> textures_{};
    std::unique_ptr<D3DSurface> backBuffer_;
    std::unique_ptr<D3DSurface> depthBuffer_;
    // Holds a reference only when the surface belongs to a texture; the back buffer is bound
    // without one.
    D3DSurface* target_ = nullptr;
    // Never holds a reference; only the device's depth buffer or null is stored here.
    D3DSurface* depth_ = nullptr;
    // Holds a reference while bound; released by ReleaseBindings or by rebinding.
    D3DVertexBuffer* streamBuffer_ = nullptr;
    UINT streamStride_ = 0;
    D3DIndexBuffer* indexBuffer_ = nullptr;
    UINT baseVertexIndex_ = 0;
    // Set to D3DERR_DEVICENOTRESET by a refused Reset and back to D3D_OK by a successful one.
    HRESULT cooperativeLevel_ = D3D_OK;
    // Raw pointers to registered children; entries are removed when a child reports its
    // destruction.
    std::unordered_set<DeviceChild*> children_;
    // Live default-pool children; Reset refuses while this is above zero.
    int defaultPoolResources_ = 0;
    bool inScene_ = false;
};

} // namespace Zobrel::Detail
