#pragma once

namespace Zobrel {

class Texture;

// Textures bound to a stage or pushed as render target stay referenced while
// the render system holds them, so that the texture cache cannot unload
// them. Only textures handed out by the texture manager are counted; others
// and null are left alone.
void AddTextureReference(Texture* texture);
void ReleaseTextureReference(Texture* texture);

// Unloads every texture of the texture cache that nobody references.
void CleanupManagedTextures();

} // namespace Zobrel
