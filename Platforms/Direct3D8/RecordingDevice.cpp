/*
 * Acts as a Direct3D 8 device that logs each call as a "Name(arguments)" text line and then, for
 * most calls, hands the work to DeviceBase. Present and the draw calls are only checked, never
 * rendered. Tests can read the log by prefix and set up failures with FailNext; the RECORD macro
 * logs the call and then returns any pending failure instead of running it. Textures get
 * sequential ids when they are created, so the log names them the same way on every run.
 * DrawPrimitiveUP keeps the vertex bytes on its log entry, and DecodeVertices turns them back into
 * RecordedVertex values through the FVF layout.
 */
#include "Platforms/Direct3D8/RecordingDevice.h"

#include "Platforms/Direct3D8/D3DNames.h"
#include "Platforms/Direct3D8/VertexLayout.h"

#include <cstdio>
#include <cstring>

namespace Zobrel {
namespace {

// %g drops trailing zeros, so 0.5 prints as "0.5" and 1.0 as "1".
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// Always prints eight uppercase digits: 255 becomes "0x000000FF".
std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Puts ", " only between parts, so an empty list gives an empty string.
std::string Join(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

// Row-major with rows split by " | ": identity prints as "[1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 0 0 0
// 1]".
std::string MatrixText(const D3DMATRIX* m)
{
    if (!m)
        return "null";
    std::string text = "[";
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            text += (column ? " " : "") + Number(m->m[row][column]);
        text += row < 3 ? " | " : "]";
    }
    return text;
}

std::string ColourText(const D3DCOLORVALUE& c)
{
    return "(" + Number(c.r) + " " + Number(c.g) + " " + Number(c.b) + " " + Number(c.a) + ")";
}

std::string VectorText(const D3DVECTOR& v) { return "(" + Number(v.x) + " " + Number(v.y) + " " + Number(v.z) + ")"; }

} // namespace

// A zero stride, or one shorter than the layout, returns no vertices instead of looping forever or
// reading overlapping records. Position is always the first 12 bytes. Fields the FVF lacks keep
// their RecordedVertex defaults. The loop stops once a whole layout no longer fits, so a stride of
// 32 over 96 bytes gives 3 vertices.
std::vector<RecordedVertex> DecodeVertices(const RecordedCall& call)
{
    std::vector<RecordedVertex> vertices;
    const Detail::VertexLayout layout(call.fvf);
    if (call.stride < layout.size || call.stride == 0)
        return vertices;
    for (size_t offset = 0; offset + layout.size <= call.vertices.size(); offset += call.stride) {
        const BYTE* record = call.vertices.data() + offset;
        RecordedVertex vertex;
        std::memcpy(&vertex.x, record, 12);
        if (layout.normalOffset >= 0)
            std::memcpy(&vertex.nx, record + layout.normalOffset, 12);
        if (layout.diffuseOffset >= 0)
            std::memcpy(&vertex.diffuse, record + layout.diffuseOffset, 4);
        for (int set = 0; set < layout.textureSets; ++set)
            std::memcpy(vertex.texture[set], record + layout.textureOffsets[set],
                        size_t(layout.textureComponents[set]) * 4);
        vertices.push_back(vertex);
    }
    return vertices;
}

// Fixed capabilities, with every field not set here left zero.
D3DCAPS8 RecordingDevice::Caps()
{
    D3DCAPS8 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 4096;
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = 2;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    return caps;
}

// Sets AutoDepthStencilFormat to D16 even when depth is false.
D3DPRESENT_PARAMETERS RecordingDevice::DefaultParameters(UINT width, UINT height, bool depth)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = depth ? TRUE : FALSE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    return parameters;
}

RecordingDevice::RecordingDevice(const D3DPRESENT_PARAMETERS& parameters)
    : DeviceBase(parameters, Caps())
{
}

std::vector<std::string> RecordingDevice::CallTexts() const { return CallTexts(""); }

// compare(0, n, prefix) == 0 is a starts-with test. An empty prefix matches every call, which is
// how the overload with no arguments returns the whole log.
std::vector<std::string> RecordingDevice::CallTexts(const std::string& prefix) const
{
    std::vector<std::string> texts;
    for (const auto& call : calls_) {
        if (call.text.compare(0, prefix.size(), prefix) == 0)
            texts.push_back(call.text);
    }
    return texts;
}

// Replaces any pending failure for the same operation. The name must equal the first RECORD
// argument exactly, e.g. "CreateTexture", and a count of 0 or less injects nothing.
void RecordingDevice::FailNext(const std::string& operation, HRESULT result, int count)
{
    failures_[operation] = {result, count};
}

// Only textures made through this device's CreateTexture have ids. Any other pointer is named
// "unknown texture".
std::string RecordingDevice::NameOf(IDirect3DBaseTexture8* texture) const
{
    if (!texture)
        return "null";
    const auto found = textureIds_.find(texture);
    return found == textureIds_.end() ? "unknown texture" : "texture#" + std::to_string(found->second);
}

// A texture level is named by its texture and level. Among the device's other surfaces, a D16 one
// counts as depth and the rest as the backbuffer. A surface AsSurface does not recognise is
// "unknown surface".
std::string RecordingDevice::SurfaceName(IDirect3DSurface8* surface) const
{
    if (!surface)
        return "null";
    const Detail::D3DSurface* ours = Detail::AsSurface(surface);
    if (ours && ours->Texture())
        return NameOf(ours->Texture()) + " level " + std::to_string(ours->Level());
    if (ours && ours->Desc().Format == D3DFMT_D16)
        return "depth";
    return ours ? "backbuffer" : "unknown surface";
}

// Appends the entry before checking for failures, so injected failures still show in the log.
// After FailNext("Present", E, 2), the first two Present calls return E and the third runs
// normally.
bool RecordingDevice::Log(const std::string& operation, const std::string& arguments, HRESULT& failure)
{
    calls_.push_back({operation + "(" + arguments + ")", {}, 0, 0});
    const auto pending = failures_.find(operation);
    if (pending == failures_.end() || pending->second.second <= 0)
        return false;
    failure = pending->second.first;
    --pending->second.second;
    return true;
}

// The return leaves the calling method, so DeviceBase is never reached on an injected failure. The
// do-while(false) makes the macro one statement.
#define RECORD(operation, arguments)                                                                               \
    do {                                                                                                           \
        HRESULT failure = D3D_OK;                                                                                  \
        if (Log(operation, arguments, failure))                                                                    \
            return failure;                                                                                        \
    } while (false)

HRESULT RecordingDevice::TestCooperativeLevel()
{
    RECORD("TestCooperativeLevel", "");
    return DeviceBase::TestCooperativeLevel();
}

HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* p)
{
    RECORD("Reset", p ? std::to_string(p->BackBufferWidth) + ", " + std::to_string(p->BackBufferHeight) : "null");
    return DeviceBase::Reset(p);
}

// Does not forward to DeviceBase. A lost device reports D3DERR_DEVICELOST, and presenting between
// BeginScene and EndScene is invalid.
HRESULT RecordingDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    RECORD("Present", "");
    if (DeviceBase::TestCooperativeLevel() != D3D_OK)
        return D3DERR_DEVICELOST;
    return InScene() ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT RecordingDevice::BeginScene()
{
    RECORD("BeginScene", "");
    return DeviceBase::BeginScene();
}

HRESULT RecordingDevice::EndScene()
{
    RECORD("EndScene", "");
    return DeviceBase::EndScene();
}

// Logs "all" when no rectangles are given. Otherwise each rectangle is "(x1 y1 x2 y2)", separated
// by spaces.
HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    std::string area = "all";
    if (count && rects) {
        area.clear();
        for (DWORD i = 0; i < count; ++i)
            area += (i ? " " : "") + std::string("(") + std::to_string(rects[i].x1) + " " + std::to_string(rects[i].y1)
                    + " " + std::to_string(rects[i].x2) + " " + std::to_string(rects[i].y2) + ")";
    }
    RECORD("Clear", Join({area, std::to_string(flags), Hex(color), Number(z), std::to_string(stencil)}));
    return DeviceBase::Clear(count, rects, flags, color, z, stencil);
}

HRESULT RecordingDevice::GetRenderTarget(IDirect3DSurface8** surface)
{
    RECORD("GetRenderTarget", "");
    return DeviceBase::GetRenderTarget(surface);
}

HRESULT RecordingDevice::GetDepthStencilSurface(IDirect3DSurface8** surface)
{
    RECORD("GetDepthStencilSurface", "");
    return DeviceBase::GetDepthStencilSurface(surface);
}

HRESULT RecordingDevice::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth)
{
    RECORD("SetRenderTarget", Join({SurfaceName(target), SurfaceName(depth)}));
    return DeviceBase::SetRenderTarget(target, depth);
}

// An id is assigned only on success and keyed by the base-texture pointer, the same type
// SetTexture receives, so NameOf finds it there.
HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, IDirect3DTexture8** texture)
{
    RECORD("CreateTexture", Join({std::to_string(width), std::to_string(height), std::to_string(levels),
                                  std::to_string(usage), Detail::FormatName(format), Detail::PoolName(pool)}));
    const HRESULT result = DeviceBase::CreateTexture(width, height, levels, usage, format, pool, texture);
    if (SUCCEEDED(result))
        textureIds_[static_cast<IDirect3DBaseTexture8*>(*texture)] = nextTextureId_++;
    return result;
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer8** buffer)
{
    RECORD("CreateVertexBuffer",
           Join({std::to_string(length), std::to_string(usage), Hex(fvf), Detail::PoolName(pool)}));
    return DeviceBase::CreateVertexBuffer(length, usage, fvf, pool, buffer);
}

HRESULT RecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DIndexBuffer8** buffer)
{
    RECORD("CreateIndexBuffer", Join({std::to_string(length), std::to_string(usage), Detail::FormatName(format),
                                      Detail::PoolName(pool)}));
    return DeviceBase::CreateIndexBuffer(length, usage, format, pool, buffer);
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    RECORD("SetRenderState", Join({Detail::RenderStateName(state), std::to_string(value)}));
    return DeviceBase::SetRenderState(state, value);
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    RECORD("SetTextureStageState", Join({std::to_string(stage), Detail::StageStateName(state), std::to_string(value)}));
    return DeviceBase::SetTextureStageState(stage, state, value);
}

HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    RECORD("SetTexture", Join({std::to_string(stage), NameOf(texture)}));
    return DeviceBase::SetTexture(stage, texture);
}

HRESULT RecordingDevice::SetVertexShader(DWORD fvf)
{
    RECORD("SetVertexShader", Hex(fvf));
    return DeviceBase::SetVertexShader(fvf);
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    RECORD("SetTransform", Join({Detail::TransformName(state), MatrixText(matrix)}));
    return DeviceBase::SetTransform(state, matrix);
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT8* v)
{
    RECORD("SetViewport", v ? Join({std::to_string(v->X), std::to_string(v->Y), std::to_string(v->Width),
                                    std::to_string(v->Height), Number(v->MinZ), Number(v->MaxZ)})
                            : "null");
    return DeviceBase::SetViewport(v);
}

HRESULT RecordingDevice::SetClipPlane(DWORD index, const float* p)
{
    RECORD("SetClipPlane", p ? Join({std::to_string(index), Number(p[0]), Number(p[1]), Number(p[2]), Number(p[3])})
                             : std::to_string(index) + ", null");
    return DeviceBase::SetClipPlane(index, p);
}

HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL8* m)
{
    RECORD("SetMaterial", m ? Join({ColourText(m->Diffuse), ColourText(m->Ambient), ColourText(m->Specular),
                                    ColourText(m->Emissive), Number(m->Power)})
                            : "null");
    return DeviceBase::SetMaterial(m);
}

HRESULT RecordingDevice::SetLight(DWORD index, const D3DLIGHT8* l)
{
    RECORD("SetLight", l ? Join({std::to_string(index), std::to_string(l->Type), ColourText(l->Diffuse),
                                 VectorText(l->Position), VectorText(l->Direction), Number(l->Range),
                                 Number(l->Attenuation0), Number(l->Attenuation1), Number(l->Attenuation2),
                                 Number(l->Theta), Number(l->Phi)})
                         : std::to_string(index) + ", null");
    return DeviceBase::SetLight(index, l);
}

HRESULT RecordingDevice::LightEnable(DWORD index, BOOL enable)
{
    RECORD("LightEnable", Join({std::to_string(index), std::to_string(enable)}));
    return DeviceBase::LightEnable(index, enable);
}

// Checks the call but does not forward it. On success it attaches count * stride bytes, with the
// current FVF and the stride, to the entry RECORD just appended. This only works because RECORD
// runs first and calls_.back() is this call. A failed check leaves the entry with no vertices.
HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    RECORD("DrawPrimitiveUP", Join({Detail::PrimitiveName(type), std::to_string(primitiveCount), std::to_string(stride)}));
    UINT count = 0;
    const HRESULT checked = CheckDraw(type, primitiveCount, count);
    if (FAILED(checked) || !vertices || stride < Detail::VertexLayout(State().fvf).size || !InScene())
        return D3DERR_INVALIDCALL;
    RecordedCall& call = calls_.back();
    const BYTE* bytes = static_cast<const BYTE*>(vertices);
    call.vertices.assign(bytes, bytes + size_t(count) * stride);
    call.fvf = State().fvf;
    call.stride = stride;
    return D3D_OK;
}

HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    RECORD("SetStreamSource", Join({std::to_string(stream), buffer ? "buffer" : "null", std::to_string(stride)}));
    return DeviceBase::SetStreamSource(stream, buffer, stride);
}

HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    RECORD("SetIndices", Join({buffer ? "buffer" : "null", std::to_string(baseVertexIndex)}));
    return DeviceBase::SetIndices(buffer, baseVertexIndex);
}

// Checks the primitive count first; only if that passes does CheckBufferDraw test the vertex range
// against the stream. Nothing but the text is recorded.
HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    RECORD("DrawPrimitive", Join({Detail::PrimitiveName(type), std::to_string(startVertex), std::to_string(primitiveCount)}));
    UINT count = 0;
    HRESULT checked = CheckDraw(type, primitiveCount, count);
    if (SUCCEEDED(checked))
        checked = CheckBufferDraw(startVertex, count);
    return FAILED(checked) || !InScene() ? D3DERR_INVALIDCALL : D3D_OK;
}

// minIndex and vertexCount are only logged. The result is whatever CheckIndexedDraw returns, and
// its index pointer and count outputs are thrown away.
HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                              UINT startIndex, UINT primitiveCount)
{
    RECORD("DrawIndexedPrimitive", Join({Detail::PrimitiveName(type), std::to_string(minIndex),
                                         std::to_string(vertexCount), std::to_string(startIndex),
                                         std::to_string(primitiveCount)}));
    const uint16_t* indices = nullptr;
    UINT count = 0;
    return CheckIndexedDraw(type, startIndex, primitiveCount, indices, count);
}

#undef RECORD

} // namespace Zobrel
