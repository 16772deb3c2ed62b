/*
 * Forwards reference counting and cleanup to the texture manager. The dynamic_cast lets only
 * managed textures be counted and yields null for other textures and for null input.
 */
#include "Common/DirectX/TextureReferences.h"

#include "Common/Render/TextureManager.h"

namespace Zobrel {

void AddTextureReference(Texture* texture)
{
    if (auto* managed = dynamic_cast<ManagedTexture*>(texture))
        managed->AddRef();
}

void ReleaseTextureReference(Texture* texture)
{
    if (auto* managed = dynamic_cast<ManagedTexture*>(texture))
        managed->Release();
}

void CleanupManagedTextures()
{
    TextureManager::GetInstance().Cleanup();
}

} // namespace Zobrel
