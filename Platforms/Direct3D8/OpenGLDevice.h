#pragma once

#include "Platforms/Direct3D8/DeviceBase.h"
#include "Platforms/Direct3D8/VertexLayout.h"

#include <array>
#include <vector>

namespace Zobrel::Detail {

// What the OpenGL device last told the driver, so that unchanged Direct3D
// state costs no OpenGL call.
struct AppliedTextureUnit {
    static constexpr uint32_t UNKNOWN_TEXTURE = 0xFFFFFFFFu;
    uint32_t texture = UNKNOWN_TEXTURE;
    bool known = false; // whether `enabled` is what OpenGL has
    bool enabled = false;
    std::array<DWORD, 7> combine{}; // colour op, args, alpha op, args
    bool combineValid = false;
    bool matrixIdentity = false;
};

// The Direct3D device on OpenGL (compatibility profile). It keeps Direct3D's
// conventions: top-left origin in render targets, pixel centres at integer
// coordinates, depth 0..1, world-space clip planes, per-stage sampling.
class OpenGLDevice final : public DeviceBase {
public:
    OpenGLDevice(const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps);
    ~OpenGLDevice() override;

    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                 UINT primitiveCount) override;

    bool ReadBackLevel(D3DTexture& texture, UINT level, BYTE* pixels) override;
    void OnTextureDestroyed(D3DTexture& texture) override;
    void OnTextureChanged(D3DTexture& texture) override;
    void OnBufferDestroyed(D3DBuffer& buffer) override;
    void OnWindowDestroyed() override;

protected:
    void OnStateChanged(StateChange change) override;

private:
    enum class ModelView { Unknown, View, WorldView };

    bool MakeCurrent();
    void InitializeContext();
    bool CanTransformOnCpu(const VertexLayout& layout) const;
    const BYTE* TransformedVertices(const BYTE* vertices, UINT count, UINT stride);
    void Sync(bool worldOnCpu);
    void SyncTarget();
    void SyncViewport();
    void SyncRenderStates();
    void SyncStencil();
    void SyncDepthTest();
    void SyncCulling();
    void SyncTextures();
    void SyncTextureUnit(int unit);
    void SyncSampler(D3DTexture& texture, int unit);
    void SyncTextureMatrix(int unit);
    void SyncLighting();
    void SyncClipPlanes();
    void LoadModelView(ModelView wanted);
    void BindVertexArrays(const BYTE* vertices, UINT stride);
    // Binds the buffer's buffer object to `target` (an OpenGL buffer target),
    // making or rewriting it first when needed.
    void BindBufferObject(unsigned target, const D3DBuffer& buffer);
    // A byte offset into the bound buffer object, as the array calls take it.
    static const BYTE* BufferOffset(size_t offset);
    void UploadTexture(D3DTexture& texture);
    void EnsureFramebuffer(D3DTexture& texture);
    bool TargetIsTexture() const;

    bool contextReady_ = false;
    bool renderStatesDirty_ = true;
    bool texturesDirty_ = true;
    bool projectionDirty_ = true;
    bool viewDirty_ = true;
    bool lightingDirty_ = true;
    bool clipPlanesDirty_ = true;
    bool targetDirty_ = true;
    ModelView loadedModelView_ = ModelView::Unknown;
    bool worldAffine_ = true;
    uint32_t boundFramebuffer_ = 0;
    bool appliedFlip_ = false;
    bool depthTestOn_ = false;
    std::array<DWORD, D3DRS_COUNT> appliedRenderStates_{};
    bool renderStatesKnown_ = false;
    std::array<AppliedTextureUnit, 2> units_{};
    DWORD arrayFvf_ = 0xFFFFFFFFu;
    std::array<int, 2> texCoordArrays_{-1, -1}; // -1 unknown, 0 off, 1 on
    int clientUnit_ = -1;
    std::vector<BYTE> scratch_;
};

} // namespace Zobrel::Detail
