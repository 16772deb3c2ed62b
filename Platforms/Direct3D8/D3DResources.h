#pragma once

#include "Platforms/Direct3D8/Direct3D8.h"
#include "Platforms/Direct3D8/LevelPixels.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zobrel::Detail {

class DeviceBase;
class D3DTexture;

// Counts references the way Direct3D objects do.
class ReferenceCount {
public:
    ULONG Add() { return ++count_; }
    ULONG Remove() { return --count_; }

private:
    std::atomic<ULONG> count_{1};
};

// Implements Direct3D's reference counting for an interface: the object
// deletes itself with its last Release.
template <class Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return references_.Add(); }
    ULONG Release() override
    {
        const ULONG left = references_.Remove();
        if (left == 0)
            delete this;
        return left;
    }

private:
    ReferenceCount references_;
};

// A resource made by a device. Resources do not keep their device alive:
// when the device goes first, they are orphaned and keep only their memory.
class DeviceChild {
public:
    DeviceChild(DeviceBase& device, D3DPOOL pool);
    virtual ~DeviceChild();
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;

    DeviceBase* Device() const { return device_; }
    D3DPOOL Pool() const { return pool_; }
    void Orphan() { device_ = nullptr; }

private:
    DeviceBase* device_;
    D3DPOOL pool_;
};

// A surface is a view of something else (a texture level, the back buffer,
// the depth buffer) and shares its owner's reference count, so holding a
// surface keeps its texture or device alive.
class D3DSurface final : public IDirect3DSurface8 {
public:
    D3DSurface(IUnknown& owner, const D3DSURFACE_DESC& desc, D3DTexture* texture, UINT level);

    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;

    D3DTexture* Texture() const { return texture_; }
    UINT Level() const { return level_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    void Resize(UINT width, UINT height);

private:
    IUnknown& owner_;
    D3DSURFACE_DESC desc_;
    D3DTexture* texture_;
    UINT level_;
};

// Texture storage shared by both devices. Managed textures keep their pixels
// in memory until the OpenGL device has uploaded them; a level that is locked
// or written by D3DX gets its memory copy back and is uploaded again.
class D3DTexture final : public Counted<IDirect3DTexture8>, public DeviceChild {
public:
    struct Level {
        UINT width = 0;
        UINT height = 0;
        LevelPixels pixels; // empty when the only copy is on the device
        bool dirty = false;       // pixels changed since the last upload
        RECT dirtyArea = {};      // where they changed
        bool locked = false;
        // Locked with D3DLOCK_DISCARD: its owner rewrites it again and again
        // (a movie frame), so the memory copy stays for the next lock.
        bool rewritten = false;
        std::unique_ptr<D3DSurface> surface;

        void MarkDirty(const RECT& area);
        void MarkAllDirty() { MarkDirty(RECT{0, 0, LONG(width), LONG(height)}); }
        bool IsAllDirty() const;
    };

    D3DTexture(DeviceBase& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
               D3DPOOL pool);
    ~D3DTexture() override;

    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    D3DFORMAT Format() const { return format_; }
    // The format the levels hold in memory: compressed textures whose mip
    // chain was filtered hold decoded 32-bit pixels instead.
    D3DFORMAT StorageFormat() const { return expanded_ ? D3DFMT_A8R8G8B8 : format_; }
    DWORD Usage() const { return usage_; }
    bool IsRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
    Level& GetLevel(UINT level) { return levels_[level]; }
    UINT LevelCount() const { return static_cast<UINT>(levels_.size()); }

    // The level's pixels in memory (fetched back from the device when needed),
    // marked as changed; null when the level cannot be had.
    BYTE* WritablePixels(UINT level);
    // The level's pixels in memory; null when they cannot be had.
    const BYTE* ReadablePixels(UINT level);
    // Makes bytes allocated with std::malloc the level's whole image, in the
    // storage format and row pitch, without copying them, and marks the level
    // changed. False, with the bytes still the caller's, when the size does
    // not match or the level cannot be written.
    bool AdoptPixels(UINT level, BYTE* bytes, std::size_t size);
    // Switches a compressed texture to 32-bit storage, keeping level 0's image.
    bool ExpandToArgb();
    bool HasDirtyLevels() const;

    // Handles of the OpenGL device.
    uint32_t glTexture = 0;
    uint32_t glFramebuffer = 0;
    bool uploaded = false;
    DWORD appliedSampler[5] = {};

private:
    bool EnsurePixels(UINT level, bool fetch);

    D3DFORMAT format_;
    DWORD usage_;
    bool expanded_ = false;
    std::vector<Level> levels_;
};

// Vertex and index buffers live in memory; the OpenGL device keeps a copy in
// a buffer object, written again after every lock that may change them, so
// that buffers drawn often are not sent to the driver for every draw.
class D3DBuffer : public DeviceChild {
public:
    D3DBuffer(DeviceBase& device, UINT length, DWORD usage, D3DPOOL pool);
    ~D3DBuffer() override;

    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();
    const BYTE* Data() const { return bytes_.data(); }
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    DWORD Usage() const { return usage_; }

    // The OpenGL device's buffer object (0 before the first draw) and
    // whether the bytes changed since it was written.
    mutable uint32_t glBuffer = 0;
    mutable bool glStale = true;

private:
    std::vector<BYTE> bytes_;
    DWORD usage_;
    bool locked_ = false;
};

// A vertex or index buffer interface over a D3DBuffer.
template <class Interface>
class BufferOf : public Counted<Interface> {
public:
    BufferOf(DeviceBase& device, UINT length, DWORD usage, D3DPOOL pool)
        : buffer_(device, length, usage, pool)
    {
    }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override
    {
        return buffer_.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return buffer_.Unlock(); }
    const D3DBuffer& Buffer() const { return buffer_; }

protected:
    D3DBuffer buffer_;
};

class D3DVertexBuffer final : public BufferOf<IDirect3DVertexBuffer8> {
public:
    D3DVertexBuffer(DeviceBase& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : BufferOf(device, length, usage, pool)
        , fvf_(fvf)
    {
    }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    DWORD fvf_;
};

class D3DIndexBuffer final : public BufferOf<IDirect3DIndexBuffer8> {
public:
    D3DIndexBuffer(DeviceBase& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : BufferOf(device, length, usage, pool)
        , format_(format)
    {
    }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    D3DFORMAT Format() const { return format_; }

private:
    D3DFORMAT format_;
};

// The texture behind a surface or base texture handed in by the engine, when
// it is one of ours.
D3DTexture* AsTexture(IDirect3DBaseTexture8* texture);
D3DSurface* AsSurface(IDirect3DSurface8* surface);

} // namespace Zobrel::Detail
