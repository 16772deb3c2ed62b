/*
 * Implements the resource objects behind the Direct3D 8 interfaces. Each DeviceChild tells its
 * device when it is made and when it is destroyed, unless the device has orphaned it first. A
 * texture keeps a memory copy of each level with a dirty rectangle, and reports changes through
 * OnTextureChanged. When a level's memory is empty and the texture has been uploaded, it fetches
 * the pixels back with ReadBackLevel. Buffers keep their bytes in memory and set glStale on every
 * lock that may write. LockRect and UnlockRect must come in pairs, because a second lock on a
 * locked level fails.
 */
#include "Platforms/Direct3D8/D3DResources.h"

#include "Platforms/Direct3D8/DeviceBase.h"
#include "Platforms/Direct3D8/PixelFormats.h"

#include <algorithm>
#include <cstring>

namespace Zobrel::Detail {

DeviceChild::DeviceChild(DeviceBase& device, D3DPOOL pool)
    : device_(&device)
    , pool_(pool)
{
    // This runs in the base constructor, before the texture or buffer part exists, so the device
    // only sees the DeviceChild part here.
    device.OnChildCreated(*this);
}

DeviceChild::~DeviceChild()
{
    // After Orphan the pointer is null, so a child outliving its device makes no callback.
    if (device_)
        device_->OnChildDestroyed(*this);
}

D3DSurface::D3DSurface(IUnknown& owner, const D3DSURFACE_DESC& desc, D3DTexture* texture, UINT level)
    : owner_(owner)
    , desc_(desc)
    , texture_(texture)
    , level_(level)
{
}

HRESULT D3DSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}

void D3DSurface::Resize(UINT width, UINT height)
{
    desc_.Width = width;
    desc_.Height = height;
    // Format and the other fields stay as they were; only the byte size follows the new
    // dimensions.
    desc_.Size = LevelBytes(desc_.Format, width, height);
}

D3DTexture::D3DTexture(DeviceBase& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                       D3DPOOL pool)
    : DeviceChild(device, pool)
    , format_(format)
    , usage_(usage)
    , levels_(levels)
{
    for (UINT i = 0; i < levels; ++i) {
        Level& level = levels_[i];
        // Each level halves the one above and is clamped to 1. For example, a 256x64 texture gives
        // 2x1 at level 7, because 64 >> 7 is 0.
        level.width = std::max(width >> i, 1u);
        level.height = std::max(height >> i, 1u);
        D3DSURFACE_DESC desc{};
        desc.Format = format;
        desc.Type = D3DRTYPE_SURFACE;
        desc.Usage = usage;
        desc.Pool = pool;
        desc.Size = LevelBytes(format, level.width, level.height);
        desc.Width = level.width;
        desc.Height = level.height;
        // The surface's owner is this texture, so AddRef and Release on the surface count on the
        // texture.
        level.surface = std::make_unique<D3DSurface>(*this, desc, this, i);
        // Render targets live on the device only; managed textures start as
        // zeroed memory, like a fresh Direct3D texture.
        if (!IsRenderTarget()) {
            // Render targets keep an empty memory copy; only other textures get zeroed bytes and a
            // full dirty area.
            level.pixels.AssignZeros(desc.Size);
            level.MarkAllDirty();
        }
    }
}

D3DTexture::~D3DTexture()
{
    if (Device())
        Device()->OnTextureDestroyed(*this);
}

HRESULT D3DTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    return levels_[level].surface->GetDesc(desc);
}

HRESULT D3DTexture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (!surface || level >= levels_.size())
        return D3DERR_INVALIDCALL;
    // The texture is counted because the returned surface shares its count; the caller's later
    // Release on the surface balances this.
    AddRef();
    *surface = levels_[level].surface.get();
    return D3D_OK;
}

HRESULT D3DTexture::LockRect(UINT index, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Expanded textures are refused, so format_ below always equals the storage format.
    if (!locked || index >= levels_.size() || IsRenderTarget() || expanded_)
        return D3DERR_INVALIDCALL;
    Level& level = levels_[index];
    if (level.locked)
        return D3DERR_INVALIDCALL;
    // A null rect means the whole level. Otherwise the rect must be non-empty and lie inside, so
    // {0,0,64,65} on a 64x64 level fails.
    RECT area = rect ? *rect : RECT{0, 0, LONG(level.width), LONG(level.height)};
    if (area.left < 0 || area.top < 0 || area.right > LONG(level.width) || area.bottom > LONG(level.height)
        || area.left >= area.right || area.top >= area.bottom)
        return D3DERR_INVALIDCALL;
    // Only the top-left corner must sit on a 4x4 block.
    if (IsBlockCompressed(format_) && (area.left % 4 || area.top % 4))
        return D3DERR_INVALIDCALL;
    // A discard lock does not fetch from the device; a dropped level comes back as zeros, since
    // the caller rewrites it.
    if (!EnsurePixels(index, (flags & D3DLOCK_DISCARD) == 0))
        return D3DERR_INVALIDCALL;
    const UINT pitch = RowPitch(format_, level.width);
    locked->Pitch = int(pitch);
    // pBits points at the rect's first pixel, but Pitch is the whole level's row pitch.
    locked->pBits = level.pixels.Data() + PixelOffset(format_, pitch, UINT(area.left), UINT(area.top));
    level.locked = true;
    // Read-only locks leave the dirty state alone, so their unlock does not cause an upload.
    if ((flags & D3DLOCK_READONLY) == 0)
        level.MarkDirty(area);
    if (flags & D3DLOCK_DISCARD)
        level.rewritten = true;
    return D3D_OK;
}

HRESULT D3DTexture::UnlockRect(UINT index)
{
    if (index >= levels_.size() || !levels_[index].locked)
        return D3DERR_INVALIDCALL;
    levels_[index].locked = false;
    // The device is told only when the level holds a dirty area.
    if (Device() && levels_[index].dirty)
        Device()->OnTextureChanged(*this);
    return D3D_OK;
}

// Returns at once when memory is present. Otherwise it allocates zeros in the storage format and,
// only if fetch is set and the texture was uploaded, reads the level back. If there is no device
// or the read-back fails, the memory is cleared again and the call returns false. A level never
// uploaded keeps the zeros as its content.
bool D3DTexture::EnsurePixels(UINT index, bool fetch)
{
    Level& level = levels_[index];
    if (!level.pixels.Empty())
        return true;
    level.pixels.AssignZeros(LevelBytes(StorageFormat(), level.width, level.height));
    if (fetch && uploaded && !(Device() && Device()->ReadBackLevel(*this, index, level.pixels.Data()))) {
        level.pixels.Clear();
        return false;
    }
    return true;
}

BYTE* D3DTexture::WritablePixels(UINT index)
{
    if (index >= levels_.size() || IsRenderTarget() || !EnsurePixels(index, true))
        return nullptr;
    // The whole level is marked dirty because the caller may write anywhere, and there is no
    // unlock step to report the change later.
    levels_[index].MarkAllDirty();
    if (Device())
        Device()->OnTextureChanged(*this);
    return levels_[index].pixels.Data();
}

const BYTE* D3DTexture::ReadablePixels(UINT index)
{
    if (index >= levels_.size() || IsRenderTarget() || !EnsurePixels(index, true))
        return nullptr;
    return levels_[index].pixels.Data();
}

bool D3DTexture::AdoptPixels(UINT index, BYTE* bytes, std::size_t size)
{
    if (index >= levels_.size() || IsRenderTarget() || levels_[index].locked || !bytes)
        return false;
    Level& level = levels_[index];
    // The size must match the level's storage size exactly; on any false return the bytes are not
    // taken.
    if (size != LevelBytes(StorageFormat(), level.width, level.height))
        return false;
    level.pixels.Adopt(bytes, size);
    level.MarkAllDirty();
    if (Device())
        Device()->OnTextureChanged(*this);
    return true;
}

bool D3DTexture::ExpandToArgb()
{
    if (expanded_ || !IsBlockCompressed(format_))
        return !IsBlockCompressed(format_) || expanded_;
    // Level 0 is decoded before any storage is replaced, so a failed fetch returns false and
    // leaves the texture untouched.
    const BYTE* top = ReadablePixels(0);
    if (!top)
        return false;
    std::vector<uint32_t> argb = DecodeImage(format_, top, RowPitch(format_, levels_[0].width), levels_[0].width,
                                             levels_[0].height);
    // Every level is reallocated at 32-bit size, but only level 0 receives the decoded image; the
    // other levels stay zero until they are filtered.
    expanded_ = true;
    for (UINT i = 0; i < levels_.size(); ++i) {
        Level& level = levels_[i];
        level.pixels.AssignZeros(LevelBytes(D3DFMT_A8R8G8B8, level.width, level.height));
        level.MarkAllDirty();
    }
    std::memcpy(levels_[0].pixels.Data(), argb.data(), levels_[0].pixels.Size());
    // The device must re-create its texture in the new format.
    uploaded = false;
    if (Device())
        Device()->OnTextureChanged(*this);
    return true;
}

void D3DTexture::Level::MarkDirty(const RECT& area)
{
    // Dirty areas grow as a bounding box. For example, {0,0,4,4} followed by {8,8,12,12} gives
    // {0,0,12,12}, which also covers pixels between them.
    if (!dirty) {
        dirtyArea = area;
        dirty = true;
        return;
    }
    dirtyArea.left = std::min(dirtyArea.left, area.left);
    dirtyArea.top = std::min(dirtyArea.top, area.top);
    dirtyArea.right = std::max(dirtyArea.right, area.right);
    dirtyArea.bottom = std::max(dirtyArea.bottom, area.bottom);
}

bool D3DTexture::Level::IsAllDirty() const
{
    // This checks only the rectangle, not the dirty flag.
    return dirtyArea.left == 0 && dirtyArea.top == 0 && dirtyArea.right == LONG(width)
           && dirtyArea.bottom == LONG(height);
}

bool D3DTexture::HasDirtyLevels() const
{
    return std::any_of(levels_.begin(), levels_.end(), [](const Level& level) { return level.dirty; });
}

D3DBuffer::D3DBuffer(DeviceBase& device, UINT length, DWORD usage, D3DPOOL pool)
    : DeviceChild(device, pool)
    , bytes_(length)
    , usage_(usage)
{
}

D3DBuffer::~D3DBuffer()
{
    if (Device())
        Device()->OnBufferDestroyed(*this);
}

HRESULT D3DBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    // The offset is checked first, so size() - offset cannot wrap. With a length of 100, an offset
    // of 90 and a size of 20, 20 > 10 fails.
    if (!data || locked_ || offset > bytes_.size() || size > bytes_.size() - offset)
        return D3DERR_INVALIDCALL;
    locked_ = true;
    // The buffer object is marked stale at lock time, since the caller writes between lock and
    // unlock.
    if (!(flags & D3DLOCK_READONLY))
        glStale = true;
    *data = bytes_.data() + offset;
    return D3D_OK;
}

HRESULT D3DBuffer::Unlock()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

HRESULT D3DVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, buffer_.Usage(), buffer_.Pool(), buffer_.Length(), fvf_};
    return D3D_OK;
}

HRESULT D3DIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {format_, D3DRTYPE_INDEXBUFFER, buffer_.Usage(), buffer_.Pool(), buffer_.Length()};
    return D3D_OK;
}

// dynamic_cast yields null for interfaces these classes do not implement.
D3DTexture* AsTexture(IDirect3DBaseTexture8* texture) { return dynamic_cast<D3DTexture*>(texture); }

D3DSurface* AsSurface(IDirect3DSurface8* surface) { return dynamic_cast<D3DSurface*>(surface); }

} // namespace Zobrel::Detail
