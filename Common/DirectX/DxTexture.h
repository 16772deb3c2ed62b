#pragma once

#include "Common/DirectX/DiscardableResource.h"
#include "Common/Render/MemoryTexture.h"
#include "Common/Render/PlainTexture.h"
#include "Common/Render/RenderTargetTexture.h"
#include "Platforms/Direct3D8/Direct3D8.h"

#include <memory>

namespace Zobrel::wxWidgets {

D3DFORMAT GetD3DFormat(TextureFormat format);
// Whether the current canvas's device can make textures of the format.
bool IsTextureFormatSupported(TextureFormat format);
// The format to create: 32-bit colour where the device lacks the format.
TextureFormat CheckTextureFormat(TextureFormat format);

// An image on the device (managed pool, so it survives resets), padded to
// power-of-two sizes, optionally with a memory copy for pixel reads.
class PlainTexture final : public Zobrel::PlainTexture {
public:
    PlainTexture() = default;
    ~PlainTexture() override;

    int GetMemorySize() const override;
    void* GetSystemHandle() override { return texture_; }
    Color GetPixel(int x, int y) const override;
    bool HasPixelAccess() const override { return copy_ != nullptr; }
    void Upload(const MemoryTexture& source, int flags) override;
    void UploadTakingLevels(MemoryTexture&& source, int flags) override;
    void LoadLevel(const MemoryTexture& source, int level);

private:
    // owner is the source itself when its levels may be taken: those that the
    // device can hold as they are leave it instead of being copied.
    void UploadLevels(const MemoryTexture& source, int flags, MemoryTexture* owner);
    void CreateDeviceTexture(const MemoryTexture& source, UINT levels, bool buildChain, MemoryTexture* owner);
    void PutLevel(const MemoryTexture& source, int level, MemoryTexture* owner);
    bool TakeLevel(MemoryTexture& owner, int level);

    IDirect3DTexture8* texture_ = nullptr;
    std::unique_ptr<MemoryTexture> copy_;
};

// A texture the renderer draws into. Its device texture lives in the
// device's memory: made when first bound, given up at every device reset.
class RenderTargetTexture final : public Zobrel::RenderTargetTexture, public DiscardableResource {
public:
    RenderTargetTexture(int width, int height);
    ~RenderTargetTexture() override;

    void* GetSystemHandle() override;
    void OnDeviceLost() override;

private:
    IDirect3DTexture8* texture_ = nullptr;
};

// Makes the texture manager and the image loaders build device textures.
void InstallDeviceTextures();

} // namespace Zobrel::wxWidgets
