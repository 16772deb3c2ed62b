#include "Common/DirectX/TextureReferences.h"

namespace Zobrel {

// The texture cache and its counted textures are not part of the engine yet:
// until they are, no texture is counted and there is no cache to clean.

void AddTextureReference(Texture*)
{
}

void ReleaseTextureReference(Texture*)
{
}

void CleanupManagedTextures()
{
}

} // namespace Zobrel
