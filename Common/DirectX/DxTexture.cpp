/*
 * Builds the Direct3D 8 versions of the renderer's texture types. An upload records the image size
 * and picks a format the device supports, falling back to A8R8G8B8. It pads the sizes to powers of
 * two, then creates a managed-pool texture, draining the texture cache and retrying when memory
 * runs out. Each level is then filled either by handing the level's memory to the device
 * (TakeLevel) or by copying it (LoadLevel). Render targets create a default-pool texture on first
 * use, shrink under memory pressure and are released on device loss through the canvas.
 * InstallDeviceTextures registers the factories that make these classes.
 */
#include "Common/DirectX/DxTexture.h"

#include "Common/Core/Fatal.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxModel.h"
#include "Common/DirectX/DxMovieTexture.h"
#include "Common/Render/PlainTextureMaker.h"
#include "Common/Render/TextureManager.h"
#include "Platforms/Direct3D8/D3DX8.h"

#include <algorithm>
#include <tuple>

namespace Zobrel::wxWidgets {
namespace {

// Each create is tried this many times. The cache is drained after every failure, so four drains
// happen before the not-enough-memory panic.
constexpr int CREATE_ATTEMPTS = 4;
constexpr int DRAIN_PERCENT = 25;
// Render targets halve per failure but never go below this: 1024 becomes 512, then 256, then stays
// at 256.
constexpr int SMALLEST_RENDER_TARGET = 256;

// The smallest power of two not below value: 300 gives 512, 256 gives 256, and values of 1 or less
// give 1.
int NextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

// Only these two codes count as curable by freeing memory; any other failure is fatal at once.
bool IsOutOfMemory(HRESULT result) { return result == D3DERR_OUTOFVIDEOMEMORY || result == E_OUTOFMEMORY; }

[[noreturn]] void UnsupportedFormat()
{
    PanicError(__FILE__, __LINE__,
               "Your video card doesn't support the game texture format. Please update your video card driver");
}

} // namespace

// Maps each engine format to its D3D format one to one; any other value is fatal.
D3DFORMAT GetD3DFormat(TextureFormat format)
{
    switch (format) {
    case TEXTURE_FORMAT_A8R8G8B8:
        return D3DFMT_A8R8G8B8;
    case TEXTURE_FORMAT_A4R4G4B4:
        return D3DFMT_A4R4G4B4;
    case TEXTURE_FORMAT_R8G8B8:
        return D3DFMT_R8G8B8;
    case TEXTURE_FORMAT_R5G6B5:
        return D3DFMT_R5G6B5;
    case TEXTURE_FORMAT_DXT1:
        return D3DFMT_DXT1;
    case TEXTURE_FORMAT_DXT3:
        return D3DFMT_DXT3;
    case TEXTURE_FORMAT_DXT5:
        return D3DFMT_DXT5;
    default:
        PanicError(__FILE__, __LINE__, "GetD3DFormat(): Invalid texture format");
    }
}

// Asks the adapter whether the format can be a texture next to the back buffer's current format.
// The answer is false when there is no canvas, device, Direct3D object or back buffer.
bool IsTextureFormatSupported(TextureFormat format)
{
    DxCanvas* canvas = GetCurrentCanvas();
    IDirect3DSurface8* backBuffer = nullptr;
    if (!canvas || !canvas->device || !canvas->direct3D
        || FAILED(canvas->device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
        return false;
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    // The back buffer is released as soon as its description is read, since only its format is
    // needed.
    backBuffer->Release();
    return SUCCEEDED(canvas->direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, desc.Format, 0,
                                                         D3DRTYPE_TEXTURE, GetD3DFormat(format)));
}

// Only the listed formats fall back to A8R8G8B8. R5G6B5 and A8R8G8B8 themselves are kept as given,
// so if they are unsupported the second check is fatal.
TextureFormat CheckTextureFormat(TextureFormat format)
{
    switch (format) {
    case TEXTURE_FORMAT_A4R4G4B4:
    case TEXTURE_FORMAT_R8G8B8:
    case TEXTURE_FORMAT_DXT1:
    case TEXTURE_FORMAT_DXT3:
    case TEXTURE_FORMAT_DXT5:
        if (!IsTextureFormatSupported(format))
            format = TEXTURE_FORMAT_A8R8G8B8;
        break;
    default:
        break;
    }
    if (!IsTextureFormatSupported(format))
        UnsupportedFormat();
    return format;
}

PlainTexture::~PlainTexture()
{
    if (texture_)
        texture_->Release();
}

// Counted at the padded size: a 256 x 256 texture whose format has 32 bits is 256*256*32/8 =
// 262144 bytes, plus the pixel-access copy when one is kept.
int PlainTexture::GetMemorySize() const
{
    const int device = textureWidth_ * textureHeight_ * GetTextureFormatBits(format_) / 8;
    return device + (copy_ ? copy_->GetMemorySize() : 0);
}

// Pixel reads come from the kept memory copy; without one the base class answers.
Color PlainTexture::GetPixel(int x, int y) const { return copy_ ? copy_->GetPixel(x, y) : Texture::GetPixel(x, y); }

void PlainTexture::Upload(const MemoryTexture& source, int flags) { UploadLevels(source, flags, nullptr); }

// The source is passed both as the reader and as the owner, so levels the device can hold leave
// the source instead of being copied.
void PlainTexture::UploadTakingLevels(MemoryTexture&& source, int flags)
{
    UploadLevels(source, flags, &source);
}

void PlainTexture::UploadLevels(const MemoryTexture& source, int flags, MemoryTexture* owner)
{
    // Any earlier device texture and copy are dropped first, so a second upload replaces the
    // first.
    if (texture_)
        texture_->Release();
    texture_ = nullptr;
    copy_.reset();
    if (flags & UPLOAD_PIXEL_ACCESS) {
        // The copy is assigned before any level can be taken from the source.
        copy_ = std::make_unique<MemoryTexture>();
        copy_->Assign(source);
    }
    // width_ and height_ keep the image size while the texture sizes are padded: a 300 x 200 image
    // gets a 512 x 256 texture.
    width_ = source.GetWidth();
    height_ = source.GetHeight();
    format_ = CheckTextureFormat(source.GetFormat());
    SetScale(source.GetScaleX(), source.GetScaleY());
    textureWidth_ = NextPowerOfTwo(width_);
    textureHeight_ = NextPowerOfTwo(height_);
    const bool mipMaps = (flags & UPLOAD_MIPMAPS) != 0;
    // With mipmaps asked for but only one level given, D3DX creates the full chain (D3DX_DEFAULT)
    // and it is filtered from level 0. A source with its own levels uploads exactly those.
    const bool buildChain = mipMaps && source.GetLevelCount() < 2;
    const UINT levels = !mipMaps ? 1 : buildChain ? D3DX_DEFAULT : UINT(source.GetLevelCount());
    CreateDeviceTexture(source, levels, buildChain, owner);
}

void PlainTexture::CreateDeviceTexture(
    const MemoryTexture& source, UINT levels, bool buildChain, MemoryTexture* owner)
{
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        const HRESULT result = D3DXCreateTexture(GetCurrentDevice(), UINT(textureWidth_), UINT(textureHeight_),
                                                 levels, 0, GetD3DFormat(format_), D3DPOOL_MANAGED, &texture_);
        if (SUCCEEDED(result)) {
            if (buildChain) {
                // Only level 0 is filled; D3DXFilterTexture then builds every smaller level from
                // it.
                PutLevel(source, 0, owner);
                if (FAILED(D3DXFilterTexture(texture_, nullptr, 0, D3DX_DEFAULT)))
                    PanicError(__FILE__, __LINE__, "Failed to generate mip levels");
            } else {
                for (UINT level = 0; level < levels; ++level)
                    PutLevel(source, int(level), owner);
            }
            return;
        }
        // Reset before retrying, so texture_ is null whenever no texture exists.
        texture_ = nullptr;
        if (!IsOutOfMemory(result))
            PanicError(__FILE__, __LINE__, "Failed to create Direct3D texture: unknown error");
        // Out of memory: the texture manager is asked to drain DRAIN_PERCENT before the next
        // attempt.
        TextureManager::GetInstance().Drain(DRAIN_PERCENT);
    }
    PanicError(__FILE__, __LINE__, "Failed to create Direct3D texture: not enough memory");
}

void PlainTexture::PutLevel(const MemoryTexture& source, int level, MemoryTexture* owner)
{
    // Taking is tried only when an owner is given. A level that cannot be taken is copied from the
    // source.
    if (!owner || !TakeLevel(*owner, level))
        LoadLevel(source, level);
}

// The device keeps the level's memory as its own copy when the format, size
// and row layout already match, which saves a main-thread copy of the image
// into freshly allocated memory.
bool PlainTexture::TakeLevel(MemoryTexture& owner, int level)
{
    // A compressed format, a format changed by CheckTextureFormat, or a level whose data is absent
    // sends the level to the copy path.
    if (owner.GetFormat() != format_ || IsDXTFormat(format_) || !owner.GetLevelData(level))
        return false;
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(texture_->GetSurfaceLevel(UINT(level), &surface)))
        PanicError(__FILE__, __LINE__, "Failed to get D3D surface");
    // Sizes halve per level and stop at 1: level 9 of a 512 x 256 texture is 1 x 1. The pitch
    // assumes tightly packed rows.
    const UINT width = UINT(std::max(owner.GetTextureWidth() >> level, 1));
    const UINT height = UINT(std::max(owner.GetTextureHeight() >> level, 1));
    const UINT pitch = width * UINT(GetTextureFormatBits(format_)) / 8;
    const bool taken = SUCCEEDED(D3DXTakeSurfaceMemory(
        surface, owner.GetLevelData(level), GetD3DFormat(format_), pitch, width, height));
    surface->Release();
    // Only on success does the owner drop the level; on failure it still holds the data for
    // LoadLevel.
    if (taken)
        std::ignore = owner.ReleaseLevelData(level); // the texture frees it now
    return taken;
}

void PlainTexture::LoadLevel(const MemoryTexture& source, int level)
{
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(texture_->GetSurfaceLevel(UINT(level), &surface)))
        PanicError(__FILE__, __LINE__, "Failed to get D3D surface");
    const int width = std::max(source.GetTextureWidth() >> level, 1);
    const int height = std::max(source.GetTextureHeight() >> level, 1);
    const RECT rect = {0, 0, width, height};
    const int bits = GetTextureFormatBits(source.GetFormat());
    // A row of 4 x 4 blocks for compressed images, a row of pixels otherwise.
    const int pitch = IsDXTFormat(source.GetFormat()) ? bits * ((width + 3) / 4 * 4) * 4 / 8 : width * bits / 8;
    // Source and destination rects are the same whole level and no filter is used, so the data
    // lands unscaled.
    const HRESULT result = D3DXLoadSurfaceFromMemory(surface, nullptr, &rect, source.GetLevelData(level),
                                                     GetD3DFormat(source.GetFormat()), UINT(pitch), nullptr, &rect,
                                                     D3DX_FILTER_NONE, 0);
    if (FAILED(result))
        PanicError(__FILE__, __LINE__, "Failed to load direct3D texture");
    surface->Release();
}

// Unlike PlainTexture, a render target reports its padded size as its own size: 800 x 600 becomes
// 1024 x 1024.
RenderTargetTexture::RenderTargetTexture(int width, int height)
{
    SetScale(1.0f, 1.0f);
    width_ = textureWidth_ = NextPowerOfTwo(width);
    height_ = textureHeight_ = NextPowerOfTwo(height);
    format_ = TEXTURE_FORMAT_A8R8G8B8;
    if (!IsTextureFormatSupported(format_))
        UnsupportedFormat();
    // The current canvas is dereferenced, so one must exist. Registering lets the canvas call
    // OnDeviceLost on reset.
    GetCurrentCanvas()->AddResource(this);
}

RenderTargetTexture::~RenderTargetTexture()
{
    // The canvas may be gone by destruction, so removal is conditional; the texture is released
    // either way.
    if (DxCanvas* canvas = GetCurrentCanvas())
        canvas->RemoveResource(this);
    OnDeviceLost();
}

// Created on first request in the default pool. OnDeviceLost clears it, so the next call recreates
// it.
void* RenderTargetTexture::GetSystemHandle()
{
    if (texture_)
        return texture_;
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        const HRESULT result = D3DXCreateTexture(GetCurrentDevice(), UINT(textureWidth_), UINT(textureHeight_), 1,
                                                 D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture_);
        if (SUCCEEDED(result))
            return texture_;
        texture_ = nullptr;
        if (!IsOutOfMemory(result))
            PanicError(__FILE__, __LINE__, "Failed to create Direct3D texture: unknown error");
        // Short of video memory: lower the resolution and free cached images.
        width_ = textureWidth_ = std::max(textureWidth_ / 2, SMALLEST_RENDER_TARGET);
        height_ = textureHeight_ = std::max(textureHeight_ / 2, SMALLEST_RENDER_TARGET);
        TextureManager::GetInstance().Drain(DRAIN_PERCENT);
    }
    PanicError(__FILE__, __LINE__, "Failed to create Direct3D texture: not enough memory");
}

void RenderTargetTexture::OnDeviceLost()
{
    if (texture_)
        texture_->Release();
    texture_ = nullptr;
}

namespace {

// Each factory builds the Direct3D class behind the matching engine type.
std::unique_ptr<Zobrel::PlainTexture> MakeDevicePlainTexture() { return std::make_unique<PlainTexture>(); }

std::unique_ptr<Zobrel::RenderTargetTexture> MakeDeviceRenderTarget(int width, int height)
{
    return std::make_unique<RenderTargetTexture>(width, height);
}

std::unique_ptr<Zobrel::MovieTexture> MakeDeviceMovieTexture(const std::string& path, bool looped)
{
    return std::make_unique<MovieTexture>(path, looped);
}

} // namespace

// Objects built through these makers after this call are the Direct3D kinds.
void InstallDeviceTextures()
{
    SetPlainTextureMaker(MakeDevicePlainTexture);
    SetRenderTargetTextureMaker(MakeDeviceRenderTarget);
    SetMovieTextureMaker(MakeDeviceMovieTexture);
    SetModelMaker(MakeDeviceModel);
}

} // namespace Zobrel::wxWidgets
