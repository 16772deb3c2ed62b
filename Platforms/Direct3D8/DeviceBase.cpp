/*
 * Implements the device behaviour shared by both devices: every call's argument checks, a cached
 * state block, and the reference rules for bound resources. Most setters leave the state alone
 * when the value is unchanged; otherwise they store it and report what kind of change it was
 * through OnStateChanged. Bound textures and stream and index buffers are held with a reference
 * through Assign, while the colour target holds one only when it belongs to a texture. The
 * constructor builds the back and depth surfaces before ApplyParameters sizes them and binds them.
 * Resources report their creation and destruction through OnChildCreated and OnChildDestroyed, and
 * the default-pool count kept there decides whether Reset may proceed.
 */
#include "Platforms/Direct3D8/DeviceBase.h"

#include "Platforms/Direct3D8/DeviceWindow.h"
#include "Platforms/Direct3D8/PixelFormats.h"
#include "Platforms/Direct3D8/TextureFormatTable.h"
#include "Platforms/Direct3D8/VertexLayout.h"

#include <algorithm>
#include <cstring>

#include <new>

namespace Zobrel::Detail {
namespace {

// Builds a default-pool surface description; the constructor passes 0×0, and ApplyParameters later
// resizes the surface to the real back-buffer size.
D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, DWORD usage, UINT width, UINT height)
{
    D3DSURFACE_DESC desc{};
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = width;
    desc.Height = height;
    return desc;
}

// Reference-counted assignment: the new value is AddRef'd before the old one is released, so
// assigning the pointer already in the slot never lets its count touch zero in between; passing
// nullptr only releases and clears the slot.
template <typename T>
void Assign(T*& slot, T* value)
{
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

} // namespace

DeviceBase::DeviceBase(const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps)
    : parameters_(parameters)
    , caps_(caps)
{
    // Both surfaces start at 0×0 with no pixel data and are owned through unique_ptr rather than
    // by reference count; ApplyParameters below gives them their size.
    backBuffer_ = std::make_unique<D3DSurface>(*this, SurfaceDesc(D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, 0, 0),
                                               nullptr, 0);
    depthBuffer_ = std::make_unique<D3DSurface>(*this, SurfaceDesc(D3DFMT_D16, D3DUSAGE_DEPTHSTENCIL, 0, 0),
                                                nullptr, 0);
    // Must run after both surfaces exist, because it resizes them, binds the back buffer as target
    // and sets the viewport from it.
    ApplyParameters(parameters);
    // Attach here pairs with Detach in the destructor; a window that goes first clears window_
    // through OnWindowDestroyed.
    window_ = parameters.hDeviceWindow;
    if (window_)
        window_->Attach(this);
}

DeviceBase::~DeviceBase()
{
    // Each resource still registered is orphaned, so none is left referring to the freed device.
    for (DeviceChild* child : children_)
        child->Orphan();
    if (window_)
        window_->Detach(this);
}

ULONG DeviceBase::Release()
{
    const ULONG left = references_.Remove();
    if (left == 0) {
        // Dropping the bindings may release surfaces that share our count.
        references_.Add();
        ReleaseBindings();
        delete this;
    }
    // left is a local, so returning it after delete this reads no member; it is 0 whenever the
    // device was deleted.
    return left;
}

// Drops every reference the device holds on bound resources; depth_ is only cleared because it
// never holds one.
void DeviceBase::ReleaseBindings()
{
    for (auto& texture : textures_)
        Assign<IDirect3DBaseTexture8>(texture, nullptr);
    Assign<D3DVertexBuffer>(streamBuffer_, nullptr);
    Assign<D3DIndexBuffer>(indexBuffer_, nullptr);
    // Releases the colour target only if it is texture-backed, and leaves target_ null until
    // something binds a target again.
    SetTargetSurface(nullptr);
    depth_ = nullptr;
}

void DeviceBase::ApplyParameters(const D3DPRESENT_PARAMETERS& parameters)
{
    parameters_ = parameters;
    UINT width = parameters.BackBufferWidth, height = parameters.BackBufferHeight;
    // A zero dimension is taken from the window's drawable size, e.g. 0×600 with a 1024×768 window
    // gives 1024×600; without a window a zero stays zero.
    if ((width == 0 || height == 0) && parameters.hDeviceWindow) {
        int w = 0, h = 0;
        parameters.hDeviceWindow->GetDrawableSize(w, h);
        width = width ? width : UINT(w);
        height = height ? height : UINT(h);
    }
    parameters_.BackBufferWidth = width;
    parameters_.BackBufferHeight = height;
    // The depth buffer is resized even when no automatic depth buffer is requested, so it always
    // matches the back buffer.
    backBuffer_->Resize(width, height);
    depthBuffer_->Resize(width, height);
    SetTargetSurface(backBuffer_.get());
    // The depth surface is only bound when the parameters ask for automatic depth.
    depth_ = parameters.EnableAutoDepthStencil ? depthBuffer_.get() : nullptr;
    ViewportToTarget();
}

// AddRef comes before any Release, so rebinding the same texture surface cannot drop it to zero in
// between.
void DeviceBase::SetTargetSurface(D3DSurface* target)
{
    if (target)
        target->AddRef();
    // Only a texture-backed target was holding a reference, so only that kind is released here.
    if (target_ && target_->Texture())
        target_->Release();
    // The back buffer shares the device's count; holding it must not.
    if (target && !target->Texture())
        target->Release();
    target_ = target;
}

void DeviceBase::ViewportToTarget()
{
    // Full-target viewport with the standard 0..1 depth range, e.g. an 800×600 target gives X=0,
    // Y=0, Width=800, Height=600.
    state_.viewport = {0, 0, target_->Desc().Width, target_->Desc().Height, 0.0f, 1.0f};
    OnStateChanged(StateChange::Viewport);
}

HRESULT DeviceBase::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = caps_;
    return D3D_OK;
}

HRESULT DeviceBase::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    if (cooperativeLevel_ == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    // Bindings are dropped before the default-pool count is read, so the device's own references
    // to bound resources are gone by then.
    ReleaseBindings();
    if (defaultPoolResources_ > 0) {
        // As Direct3D: the device stays waiting for a reset until the
        // application has let go of everything it must re-create.
        cooperativeLevel_ = D3DERR_DEVICENOTRESET;
        return D3DERR_INVALIDCALL;
    }
    // The state block must be reset before ApplyParameters, which writes the full-target viewport
    // into it; the other order would lose that viewport.
    state_ = DeviceState();
    ApplyParameters(*parameters);
    cooperativeLevel_ = D3D_OK;
    inScene_ = false;
    // Tells the derived device that every part of the state block was replaced.
    OnStateChanged(StateChange::Everything);
    return D3D_OK;
}

HRESULT DeviceBase::BeginScene()
{
    // Scenes do not nest: a second BeginScene fails, and so does EndScene without an open scene.
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT DeviceBase::EndScene()
{
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// Validates its arguments only; nothing is cleared here, and colour and stencil values are
// ignored.
HRESULT DeviceBase::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR, float z, DWORD)
{
    // count and rects must agree: both zero/null, or both set.
    if ((count > 0 && !rects) || (count == 0 && rects))
        return D3DERR_INVALIDCALL;
    // A depth or stencil clear needs a bound depth surface, and a depth clear value must lie in
    // 0..1.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_ZBUFFER) && (z < 0.0f || z > 1.0f))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT DeviceBase::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface)
{
    // Only one back buffer exists, so only index 0 is accepted; the type argument is ignored, and
    // the result carries a new reference.
    if (!surface || index != 0)
        return D3DERR_INVALIDCALL;
    backBuffer_->AddRef();
    *surface = backBuffer_.get();
    return D3D_OK;
}

HRESULT DeviceBase::GetRenderTarget(IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    target_->AddRef();
    *surface = target_;
    return D3D_OK;
}

HRESULT DeviceBase::GetDepthStencilSurface(IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = depth_;
    if (!depth_)
        return D3DERR_NOTFOUND;
    depth_->AddRef();
    return D3D_OK;
}

HRESULT DeviceBase::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth)
{
    // A null target keeps the current colour target, while a null depth unbinds depth.
    D3DSurface* colour = target ? AsSurface(target) : target_;
    D3DSurface* depthSurface = depth ? AsSurface(depth) : nullptr;
    // The colour target must be the back buffer or a surface of a render-target texture, and a
    // given depth must be the device's own depth buffer.
    if (!colour || (colour != backBuffer_.get() && !(colour->Texture() && colour->Texture()->IsRenderTarget())))
        return D3DERR_INVALIDCALL;
    if (depth && depthSurface != depthBuffer_.get())
        return D3DERR_INVALIDCALL;
    // The viewport only follows a new colour target; changing depth alone keeps a custom viewport.
    const bool changed = colour != target_;
    SetTargetSurface(colour);
    depth_ = depthSurface;
    if (changed)
        ViewportToTarget();
    // Reported on every successful call, even when neither surface changed.
    OnStateChanged(StateChange::RenderTarget);
    return D3D_OK;
}

HRESULT DeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture)
{
    if (!texture || width == 0 || height == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    if (!IsTextureFormatAccepted(format))
        return D3DERR_INVALIDCALL;
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    // Render targets are only allowed in the default pool and in A8R8G8B8.
    if (renderTarget && (pool != D3DPOOL_DEFAULT || format != D3DFMT_A8R8G8B8))
        return D3DERR_INVALIDCALL;
    // Counts levels until both sides reach 1, e.g. 256×64 gives 9 levels (256, 128, … 1); the loop
    // stops at shift 9, when both shifts give 0.
    UINT fullChain = 1;
    while ((width >> fullChain) || (height >> fullChain))
        ++fullChain;
    // Zero, or more levels than the chain has, means the full chain.
    if (levels == 0 || levels > fullChain)
        levels = fullChain;
    if (renderTarget)
        levels = 1;
    // Only allocation failure is caught; it returns E_OUTOFMEMORY and leaves the output null.
    try {
        *texture = new D3DTexture(*this, width, height, levels, usage, format, pool);
    } catch (const std::bad_alloc&) {
        *texture = nullptr;
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT DeviceBase::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer)
{
    if (!buffer || length == 0)
        return D3DERR_INVALIDCALL;
    try {
        *buffer = new D3DVertexBuffer(*this, length, usage, fvf, pool);
    } catch (const std::bad_alloc&) {
        *buffer = nullptr;
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT DeviceBase::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer)
{
    // Both index formats can be created, but CheckIndexedDraw only accepts 16-bit buffers.
    if (!buffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    try {
        *buffer = new D3DIndexBuffer(*this, length, usage, format, pool);
    } catch (const std::bad_alloc&) {
        *buffer = nullptr;
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // The bound check keeps the array index in range; the same pattern guards each stage and its
    // state below.
    if (state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    // The render system sets the same states around every draw; only a
    // real change may cost the device a resynchronisation.
    if (state_.renderStates[state] == value)
        return D3D_OK;
    state_.renderStates[state] = value;
    OnStateChanged(StateChange::RenderState);
    return D3D_OK;
}

HRESULT DeviceBase::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state >= D3DRS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = state_.renderStates[state];
    return D3D_OK;
}

HRESULT DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    if (stage >= D3D_MAX_TEXTURE_STAGES || state >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    if (state_.stageStates[stage][state] == value)
        return D3D_OK;
    state_.stageStates[stage][state] = value;
    OnStateChanged(StateChange::StageState);
    return D3D_OK;
}

HRESULT DeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value)
{
    if (stage >= D3D_MAX_TEXTURE_STAGES || state >= D3DTSS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = state_.stageStates[stage][state];
    return D3D_OK;
}

HRESULT DeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    // A non-null texture must be one AsTexture recognises; rebinding the same pointer returns
    // early without notifying.
    if (stage >= D3D_MAX_TEXTURE_STAGES || (texture && !AsTexture(texture)))
        return D3DERR_INVALIDCALL;
    if (textures_[stage] == texture)
        return D3D_OK;
    Assign(textures_[stage], texture);
    OnStateChanged(StateChange::Texture);
    return D3D_OK;
}

HRESULT DeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (stage >= D3D_MAX_TEXTURE_STAGES || !texture)
        return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    // An empty stage returns nullptr with D3D_OK; a bound texture comes back with a new reference.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT DeviceBase::SetVertexShader(DWORD fvf)
{
    // Pre-transformed vertices are not part of the subset.
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ)
        return D3DERR_INVALIDCALL;
    // Same early return as the other setters: an unchanged format sends no notification.
    if (state_.fvf == fvf)
        return D3D_OK;
    state_.fvf = fvf;
    OnStateChanged(StateChange::VertexFormat);
    return D3D_OK;
}

HRESULT DeviceBase::GetVertexShader(DWORD* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = state_.fvf;
    return D3D_OK;
}

HRESULT DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    // World, view and projection are stored and reported every time; only texture matrices are
    // compared first.
    switch (state) {
    case D3DTS_WORLD:
        state_.world = *matrix;
        break;
    case D3DTS_VIEW:
        state_.view = *matrix;
        break;
    case D3DTS_PROJECTION:
        state_.projection = *matrix;
        break;
    default:
        // Texture matrices exist only for stages 0 to D3D_MAX_TEXTURE_STAGES-1; any other value is
        // rejected.
        if (state < D3DTS_TEXTURE0 || state >= D3DTS_TEXTURE0 + D3D_MAX_TEXTURE_STAGES)
            return D3DERR_INVALIDCALL;
        // Models set the same texture matrix for draw after draw; only a
        // change costs the driver a revalidation.
        if (std::memcmp(&state_.textureMatrices[state - D3DTS_TEXTURE0], matrix, sizeof *matrix) == 0)
            return D3D_OK;
        state_.textureMatrices[state - D3DTS_TEXTURE0] = *matrix;
        break;
    }
    // World gets its own change kind; view, projection and texture matrices all report Transform.
    OnStateChanged(state == D3DTS_WORLD ? StateChange::World : StateChange::Transform);
    return D3D_OK;
}

HRESULT DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD:
        *matrix = state_.world;
        return D3D_OK;
    case D3DTS_VIEW:
        *matrix = state_.view;
        return D3D_OK;
    case D3DTS_PROJECTION:
        *matrix = state_.projection;
        return D3D_OK;
    default:
        if (state < D3DTS_TEXTURE0 || state >= D3DTS_TEXTURE0 + D3D_MAX_TEXTURE_STAGES)
            return D3DERR_INVALIDCALL;
        *matrix = state_.textureMatrices[state - D3DTS_TEXTURE0];
        return D3D_OK;
    }
}

HRESULT DeviceBase::SetViewport(const D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    const auto& desc = target_->Desc();
    // The viewport must be non-empty and fit the current target, e.g. on 800×600, X=100 with
    // Width=700 ends at 800 and passes, but Width=701 fails; MinZ and MaxZ must lie within 0..1.
    if (viewport->Width == 0 || viewport->Height == 0 || viewport->X + viewport->Width > desc.Width
        || viewport->Y + viewport->Height > desc.Height || viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f)
        return D3DERR_INVALIDCALL;
    state_.viewport = *viewport;
    OnStateChanged(StateChange::Viewport);
    return D3D_OK;
}

HRESULT DeviceBase::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = state_.viewport;
    return D3D_OK;
}

HRESULT DeviceBase::SetClipPlane(DWORD index, const float* plane)
{
    // The index must be below both the caps limit and the array size.
    if (index >= caps_.MaxUserClipPlanes || index >= MAX_CLIP_PLANES || !plane)
        return D3DERR_INVALIDCALL;
    for (int i = 0; i < 4; ++i)
        state_.clipPlanes[index][i] = plane[i];
    OnStateChanged(StateChange::ClipPlane);
    return D3D_OK;
}

HRESULT DeviceBase::GetClipPlane(DWORD index, float* plane)
{
    // Reading checks only the array bound, so a plane beyond the caps limit but inside the array
    // returns its stored values.
    if (index >= MAX_CLIP_PLANES || !plane)
        return D3DERR_INVALIDCALL;
    for (int i = 0; i < 4; ++i)
        plane[i] = state_.clipPlanes[index][i];
    return D3D_OK;
}

HRESULT DeviceBase::SetMaterial(const D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    // As for texture matrices: meshes of one material set it for every draw.
    if (std::memcmp(&state_.material, material, sizeof *material) == 0)
        return D3D_OK;
    state_.material = *material;
    OnStateChanged(StateChange::Material);
    return D3D_OK;
}

HRESULT DeviceBase::GetMaterial(D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = state_.material;
    return D3D_OK;
}

HRESULT DeviceBase::SetLight(DWORD index, const D3DLIGHT8* light)
{
    // Only point, spot and directional lights are accepted; storing through the index keeps an
    // existing slot's enabled flag.
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    state_.lights[index].light = *light;
    OnStateChanged(StateChange::Light);
    return D3D_OK;
}

HRESULT DeviceBase::GetLight(DWORD index, D3DLIGHT8* light)
{
    const auto slot = state_.lights.find(index);
    // An index never set or enabled is invalid rather than returning a default.
    if (!light || slot == state_.lights.end())
        return D3DERR_INVALIDCALL;
    *light = slot->second.light;
    return D3D_OK;
}

HRESULT DeviceBase::LightEnable(DWORD index, BOOL enable)
{
    auto slot = state_.lights.find(index);
    // The default slot is inserted before the limit check, so a refused enable still leaves it
    // behind.
    if (slot == state_.lights.end()) {
        // Direct3D enables a light never set with its default: a white
        // directional light shining along +z.
        LightSlot fresh;
        fresh.light.Type = D3DLIGHT_DIRECTIONAL;
        fresh.light.Diffuse = {1, 1, 1, 0};
        fresh.light.Direction = {0, 0, 1};
        slot = state_.lights.emplace(index, fresh).first;
    }
    if (enable) {
        // Counts the other enabled lights, so re-enabling a light already on never trips the
        // limit, e.g. with MaxActiveLights 8 and 8 lights on, re-enabling one counts 7 and passes,
        // while a ninth counts 8 and fails; disabling skips the check.
        int enabled = 0;
        for (const auto& [other, light] : state_.lights)
            enabled += (light.enabled && other != index) ? 1 : 0;
        if (enabled >= int(caps_.MaxActiveLights))
            return D3DERR_INVALIDCALL;
    }
    slot->second.enabled = enable != FALSE;
    OnStateChanged(StateChange::Light);
    return D3D_OK;
}

HRESULT DeviceBase::GetLightEnable(DWORD index, BOOL* enable)
{
    const auto slot = state_.lights.find(index);
    if (!enable || slot == state_.lights.end())
        return D3DERR_INVALIDCALL;
    *enable = slot->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT DeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    // Only stream 0 exists; a null buffer unbinds it, and the stride is stored either way.
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    Assign(streamBuffer_, static_cast<D3DVertexBuffer*>(buffer));
    streamStride_ = stride;
    return D3D_OK;
}

HRESULT DeviceBase::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    // A null buffer unbinds; baseVertexIndex offsets every index when CheckIndexedDraw validates
    // the draw.
    Assign(indexBuffer_, static_cast<D3DIndexBuffer*>(buffer));
    baseVertexIndex_ = baseVertexIndex;
    return D3D_OK;
}

void DeviceBase::OnChildCreated(DeviceChild& child)
{
    // Every child is tracked so the destructor can orphan it; default-pool children are counted
    // because Reset refuses while any remain.
    children_.insert(&child);
    if (child.Pool() == D3DPOOL_DEFAULT)
        ++defaultPoolResources_;
}

void DeviceBase::OnChildDestroyed(DeviceChild& child)
{
    children_.erase(&child);
    if (child.Pool() == D3DPOOL_DEFAULT)
        --defaultPoolResources_;
}

// The base device keeps no level anywhere but in memory, so there is nothing to fetch.
bool DeviceBase::ReadBackLevel(D3DTexture&, UINT, BYTE*) { return false; }

// Vertices a primitive count needs, e.g. 4 triangles give 12 vertices as a list and 6 as a strip
// or fan; an unknown type gives 0.
UINT DeviceBase::VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    }
    return 0;
}

HRESULT DeviceBase::CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT& vertexCount) const
{
    vertexCount = VertexCount(type, primitiveCount);
    // A zero count, from an unknown type or an empty list, and an unset vertex format both reject
    // the draw; a strip or fan of 0 primitives still counts 2.
    if (vertexCount == 0 || state_.fvf == 0)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT DeviceBase::CheckBufferDraw(UINT firstVertex, UINT vertexCount) const
{
    if (!streamBuffer_ || streamStride_ == 0)
        return D3DERR_INVALIDCALL;
    // Computed in 64 bits so large counts cannot wrap, e.g. first vertex 10, 5 vertices, stride 32
    // need 480 bytes.
    const uint64_t end = (uint64_t(firstVertex) + vertexCount) * streamStride_;
    return end <= streamBuffer_->Buffer().Length() ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT DeviceBase::CheckIndexedDraw(D3DPRIMITIVETYPE type, UINT startIndex, UINT primitiveCount,
                                     const uint16_t*& indices, UINT& indexCount) const
{
    const HRESULT checked = CheckDraw(type, primitiveCount, indexCount);
    // Indexed draws need 16-bit indices, a bound stream, an open scene, and a stride at least as
    // large as the vertex format's size.
    if (FAILED(checked) || !indexBuffer_ || indexBuffer_->Format() != D3DFMT_INDEX16 || !streamBuffer_ || !inScene_
        || streamStride_ < VertexLayout(state_.fvf).size)
        return D3DERR_INVALIDCALL;
    // Each index takes 2 bytes, so the range from startIndex must fit inside the buffer.
    if ((uint64_t(startIndex) + indexCount) * 2 > indexBuffer_->Buffer().Length())
        return D3DERR_INVALIDCALL;
    indices = reinterpret_cast<const uint16_t*>(indexBuffer_->Buffer().Data()) + startIndex;
    // indexCount is never 0 here, because CheckDraw already rejected that case, so max_element has
    // an element to return.
    const uint16_t highest = *std::max_element(indices, indices + indexCount);
    // Vertices from baseVertexIndex_ up to the highest index must fit, e.g. base 100 with highest
    // index 5 needs (100+6)×stride bytes.
    return CheckBufferDraw(baseVertexIndex_, UINT(highest) + 1);
}

} // namespace Zobrel::Detail
