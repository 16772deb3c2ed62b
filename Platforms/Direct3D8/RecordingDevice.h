#pragma once

#include "Platforms/Direct3D8/DeviceBase.h"

#include <map>
#include <string>
#include <vector>

namespace Zobrel {

// One call the recording device received, as text such as
// "SetRenderState(D3DRS_ZENABLE, 0)" or "SetTexture(0, texture#2)"; draws
// from memory keep a copy of their vertices.
struct RecordedCall {
    std::string text;
    std::vector<BYTE> vertices;
    DWORD fvf = 0;
    UINT stride = 0;
};

// A vertex of a recorded draw, decoded by the vertex format of the draw.
struct RecordedVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    D3DCOLOR diffuse = 0xFFFFFFFFu;
    float texture[8][4] = {};
};

std::vector<RecordedVertex> DecodeVertices(const RecordedCall& call);

// A device without pixels: it keeps Direct3D's state and argument rules,
// logs every call in order, and fails chosen calls on request, so that the
// engine's state sequences, vertex lists and error paths can be tested.
class RecordingDevice final : public Detail::DeviceBase {
public:
    // What a recording device (and its Direct3D object) reports it can do.
    static D3DCAPS8 Caps();
    static D3DPRESENT_PARAMETERS DefaultParameters(UINT width = 800, UINT height = 600, bool depth = true);

    explicit RecordingDevice(const D3DPRESENT_PARAMETERS& parameters = DefaultParameters());

    const std::vector<RecordedCall>& Calls() const { return calls_; }
    std::vector<std::string> CallTexts() const;
    // Texts of the calls whose text starts with `prefix`.
    std::vector<std::string> CallTexts(const std::string& prefix) const;
    void ClearCalls() { calls_.clear(); }
    // The next `count` calls of the named operation (such as "CreateTexture")
    // do nothing and answer `result`.
    void FailNext(const std::string& operation, HRESULT result, int count = 1);
    // The name a texture has in the call texts ("texture#3").
    std::string NameOf(IDirect3DBaseTexture8* texture) const;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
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
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT SetVertexShader(DWORD fvf) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                 UINT primitiveCount) override;

private:
    // Logs the call; true when an injected failure answers it instead.
    bool Log(const std::string& operation, const std::string& arguments, HRESULT& failure);
    std::string SurfaceName(IDirect3DSurface8* surface) const;

    std::vector<RecordedCall> calls_;
    std::map<std::string, std::pair<HRESULT, int>> failures_;
    std::map<const void*, int> textureIds_;
    int nextTextureId_ = 1;
};

} // namespace Zobrel
