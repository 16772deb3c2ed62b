/*
 * Implements the D3DX texture helpers on this layer's textures. Surfaces and base textures are
 * resolved with AsSurface and AsTexture, so interfaces from elsewhere fail with
 * D3DERR_INVALIDCALL. Writes go through WritablePixels, which fetches a dropped level, marks the
 * whole level dirty and tells the device, and always land in the texture's storage format. When
 * formats or sizes differ, pixels pass through 32-bit ARGB with DecodeImage and EncodeRow. The
 * palette, filter and colour-key arguments are accepted but not used.
 */
#include "Platforms/Direct3D8/D3DX8.h"

#include "Platforms/Direct3D8/D3DNames.h"
#include "Platforms/Direct3D8/D3DResources.h"
#include "Platforms/Direct3D8/PixelFormats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Zobrel {
namespace {

using Detail::BytesPerUnit;
using Detail::IsBlockCompressed;
using Detail::PixelOffset;
using Detail::RowPitch;

bool InsideLevel(const RECT& rect, UINT width, UINT height)
{
    // The rectangle must be non-empty and lie wholly inside the level.
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom
           && rect.right <= LONG(width) && rect.bottom <= LONG(height);
}

// Only the top-left corner is checked against the 4x4 block grid.
bool BlockAligned(const RECT& rect) { return rect.left % 4 == 0 && rect.top % 4 == 0; }

// Same format, same size: rows (or rows of blocks) are copied as they are.
void CopyRows(D3DFORMAT format, const BYTE* source, UINT sourcePitch, const RECT& sourceRect, BYTE* level,
              UINT levelPitch, const RECT& destRect)
{
    const UINT width = UINT(destRect.right - destRect.left);
    const UINT rows = Detail::RowCount(format, UINT(destRect.bottom - destRect.top));
    // Each copy moves the packed bytes of the rect's width, while source and destination advance
    // by their own pitches.
    const UINT rowBytes = RowPitch(format, width);
    const BYTE* from = source + PixelOffset(format, sourcePitch, UINT(sourceRect.left), UINT(sourceRect.top));
    BYTE* to = level + PixelOffset(format, levelPitch, UINT(destRect.left), UINT(destRect.top));
    for (UINT row = 0; row < rows; ++row)
        std::memcpy(to + size_t(row) * levelPitch, from + size_t(row) * sourcePitch, rowBytes);
}

std::vector<uint32_t> DecodeRect(D3DFORMAT format, const BYTE* source, UINT pitch, const RECT& rect)
{
    const UINT width = UINT(rect.right - rect.left), height = UINT(rect.bottom - rect.top);
    const BYTE* first = source + PixelOffset(format, pitch, UINT(rect.left), UINT(rect.top));
    return Detail::DecodeImage(format, first, pitch, width, height);
}

void BoxFilter(const std::vector<uint32_t>& source, UINT width, UINT height, std::vector<uint32_t>& out,
               UINT outWidth, UINT outHeight)
{
    out.assign(size_t(outWidth) * outHeight, 0);
    for (UINT y = 0; y < outHeight; ++y) {
        for (UINT x = 0; x < outWidth; ++x) {
            // Each output texel averages a 2x2 block. Indices are clamped to the last row or
            // column, so odd or 1-wide sources reuse their edge texels.
            const UINT x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const UINT y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
            const uint32_t texels[4] = {source[size_t(y0) * width + x0], source[size_t(y0) * width + x1],
                                        source[size_t(y1) * width + x0], source[size_t(y1) * width + x1]};
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Each 8-bit channel is summed with 2 added so the divide rounds. For example, 1,
                // 2, 2 and 2 give (2+7)/4 = 2.
                uint32_t sum = 2;
                for (uint32_t texel : texels)
                    sum += (texel >> shift) & 0xFF;
                result |= (sum / 4) << shift;
            }
            out[size_t(y) * outWidth + x] = result;
        }
    }
}

} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    // Default sizes become 256x256, and default levels become 0, which asks for a full chain.
    if (width == D3DX_DEFAULT)
        width = 256;
    if (height == D3DX_DEFAULT)
        height = 256;
    if (levels == D3DX_DEFAULT)
        levels = 0;
    return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* destination, const PALETTEENTRY*, const RECT* destRect,
                                  const void* source, D3DFORMAT sourceFormat, UINT sourcePitch, const PALETTEENTRY*,
                                  const RECT* sourceRect, DWORD, D3DCOLOR)
{
    Detail::D3DSurface* surface = destination ? Detail::AsSurface(destination) : nullptr;
    Detail::D3DTexture* texture = surface ? surface->Texture() : nullptr;
    // A source format with no known unit size is refused.
    if (!texture || !source || !sourceRect || !BytesPerUnit(sourceFormat))
        return D3DERR_INVALIDCALL;
    Detail::D3DTexture::Level& level = texture->GetLevel(surface->Level());
    const RECT dest = destRect ? *destRect : RECT{0, 0, LONG(level.width), LONG(level.height)};
    // There is no source size, so sourceRect is only checked for sign and emptiness, not bounds.
    if (!InsideLevel(dest, level.width, level.height) || sourceRect->left < 0 || sourceRect->top < 0
        || sourceRect->left >= sourceRect->right || sourceRect->top >= sourceRect->bottom)
        return D3DERR_INVALIDCALL;
    const D3DFORMAT target = texture->StorageFormat();
    const bool sameSize = dest.right - dest.left == sourceRect->right - sourceRect->left
                          && dest.bottom - dest.top == sourceRect->bottom - sourceRect->top;
    // A compressed target accepts only a block-aligned copy of the same format and size. A
    // compressed source may still be decoded into an uncompressed target.
    if ((IsBlockCompressed(sourceFormat) && !BlockAligned(*sourceRect))
        || (IsBlockCompressed(target) && (!BlockAligned(dest) || target != sourceFormat || !sameSize)))
        return D3DERR_INVALIDCALL;
    // This comes after every check, so a refused call neither marks the level dirty nor notifies
    // the device.
    BYTE* pixels = texture->WritablePixels(surface->Level());
    if (!pixels)
        return D3DERR_INVALIDCALL;
    const UINT levelPitch = RowPitch(target, level.width);
    // Same format and size copy the bytes directly; any other case decodes to ARGB and
    // point-samples.
    if (target == sourceFormat && sameSize) {
        CopyRows(target, static_cast<const BYTE*>(source), sourcePitch, *sourceRect, pixels, levelPitch, dest);
        return D3D_OK;
    }
    const std::vector<uint32_t> argb = DecodeRect(sourceFormat, static_cast<const BYTE*>(source), sourcePitch,
                                                  *sourceRect);
    const UINT sourceWidth = UINT(sourceRect->right - sourceRect->left);
    const UINT sourceHeight = UINT(sourceRect->bottom - sourceRect->top);
    const UINT width = UINT(dest.right - dest.left), height = UINT(dest.bottom - dest.top);
    std::vector<uint32_t> row(width);
    for (UINT y = 0; y < height; ++y) {
        // Point sampling: when a 4-row source is stretched to 8 rows, destination row 5 reads
        // source row 5*4/8 = 2.
        const UINT sy = y * sourceHeight / height;
        for (UINT x = 0; x < width; ++x)
            row[x] = argb[size_t(sy) * sourceWidth + x * sourceWidth / width];
        Detail::EncodeRow(target, row.data(), width,
                          pixels + PixelOffset(target, levelPitch, UINT(dest.left), UINT(dest.top) + y));
    }
    return D3D_OK;
}

HRESULT D3DXTakeSurfaceMemory(
    IDirect3DSurface8* destination, void* pixels, D3DFORMAT format, UINT pitch, UINT width, UINT height)
{
    Detail::D3DSurface* surface = destination ? Detail::AsSurface(destination) : nullptr;
    Detail::D3DTexture* texture = surface ? surface->Texture() : nullptr;
    // A compressed texture that has been expanded needs A8R8G8B8 here, since the image must match
    // the storage format.
    if (!texture || !pixels || format != texture->StorageFormat())
        return D3DERR_INVALIDCALL;
    const Detail::D3DTexture::Level& level = texture->GetLevel(surface->Level());
    if (width != level.width || height != level.height || pitch != RowPitch(format, width))
        return D3DERR_INVALIDCALL;
    // AdoptPixels can still refuse a locked level; the memory then stays the caller's.
    const bool taken = texture->AdoptPixels(
        surface->Level(), static_cast<BYTE*>(pixels), Detail::LevelBytes(format, width, height));
    return taken ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXFilterTexture(IDirect3DBaseTexture8* base, const PALETTEENTRY*, UINT sourceLevel, DWORD)
{
    Detail::D3DTexture* texture = base ? Detail::AsTexture(base) : nullptr;
    // D3DX_DEFAULT as the source level means level 0.
    if (sourceLevel == D3DX_DEFAULT)
        sourceLevel = 0;
    if (!texture || sourceLevel >= texture->LevelCount() || texture->IsRenderTarget())
        return D3DERR_INVALIDCALL;
    // Compressed levels are filtered from the decoded image and kept decoded.
    if (IsBlockCompressed(texture->Format()) && (sourceLevel != 0 || !texture->ExpandToArgb()))
        return D3DERR_INVALIDCALL;
    const D3DFORMAT format = texture->StorageFormat();
    const auto& top = texture->GetLevel(sourceLevel);
    // This may read the level back from the device when its memory was dropped.
    const BYTE* topPixels = texture->ReadablePixels(sourceLevel);
    if (!topPixels)
        return D3DERR_INVALIDCALL;
    // Each level is filtered from the previous filtered level, not from the source. For example,
    // 8x4 becomes 4x2, then 2x1, then 1x1.
    std::vector<uint32_t> current = Detail::DecodeImage(format, topPixels, RowPitch(format, top.width), top.width,
                                                        top.height);
    UINT width = top.width, height = top.height;
    std::vector<uint32_t> next;
    for (UINT index = sourceLevel + 1; index < texture->LevelCount(); ++index) {
        const auto& level = texture->GetLevel(index);
        BoxFilter(current, width, height, next, level.width, level.height);
        // Each level is marked dirty and the device notified. If a later level fails, the earlier
        // levels stay written.
        BYTE* pixels = texture->WritablePixels(index);
        if (!pixels)
            return D3DERR_INVALIDCALL;
        for (UINT y = 0; y < level.height; ++y)
            Detail::EncodeRow(format, &next[size_t(y) * level.width], level.width,
                              pixels + size_t(y) * RowPitch(format, level.width));
        current.swap(next);
        width = level.width;
        height = level.height;
    }
    return D3D_OK;
}

HRESULT D3DXGetErrorStringA(HRESULT result, char* buffer, UINT size)
{
    if (!buffer || size == 0)
        return D3DERR_INVALIDCALL;
    const char* name = Detail::ResultName(result);
    if (name)
        std::snprintf(buffer, size, "%s", name);
    else
        std::snprintf(buffer, size, "Unknown error 0x%08X", static_cast<unsigned>(result));
    return D3D_OK;
}

} // namespace Zobrel
